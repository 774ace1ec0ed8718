#include "Platform/JSON/WholeObject.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo::json {

namespace {

// A value built in code may hold infinity, which the object could never be written with again:
// such a number is refused as a record's number is, under its key path.
void requireFiniteNumbers(const Decoder& in)
{
    const boost::json::value& value = in.value();
    if (value.is_double()) {
        in.number();
    } else if (value.is_array()) {
        const auto& array = value.get_array();
        for (std::size_t index = 0; index < array.size(); ++index)
            detail::at(index, [&] { requireFiniteNumbers(in.nested(array[index])); });
    } else if (value.is_object()) {
        for (const auto& member : value.get_object())
            detail::at(member.key(), [&] { requireFiniteNumbers(in.nested(member.value())); });
    }
}

} // namespace

WholeObject WholeObject::decode(const Decoder& in)
{
    in.object(); // fails for anything but an object
    requireFiniteNumbers(in);
    return {in.value().get_object()};
}

boost::json::value WholeObject::encode(const Encoder&) const { return content; }

} // namespace nuvlo::json
