#include "Services/APIClient/APIRecords.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

boost::json::value EmptyBody::encode(const json::Encoder&) const { return boost::json::object(); }

EmptyBody EmptyBody::decode(const json::Decoder&) { return {}; }

boost::json::value StartupStatusResponse::encode(const json::Encoder& out) const
{
    return out.object().field("message", message).finish();
}

StartupStatusResponse StartupStatusResponse::decode(const json::Decoder& in)
{
    return {.message = in.object().required<std::string>("message")};
}

} // namespace nuvlo
