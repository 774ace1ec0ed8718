#include "Models/VoiceModePackStatus.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

VoiceModePackStatus VoiceModePackStatus::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.state = object.required<std::string>("state")};
}

boost::json::value VoiceModePackStatus::encode(const json::Encoder& out) const
{
    return out.object()
        .field("state", state)
        .finish();
}

} // namespace nuvlo
