#include "Platform/JSON/WholeObject.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo::json {

WholeObject WholeObject::decode(const Decoder& in)
{
    in.object(); // fails for anything but an object
    return {in.value().get_object()};
}

boost::json::value WholeObject::encode(const Encoder&) const { return content; }

} // namespace nuvlo::json
