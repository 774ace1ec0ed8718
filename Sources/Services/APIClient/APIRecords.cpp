#include "Services/APIClient/APIRecords.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

boost::json::value EmptyBody::encode(const json::Encoder&) const { return boost::json::object(); }

EmptyBody EmptyBody::decode(const json::Decoder&) { return {}; }

} // namespace nuvlo
