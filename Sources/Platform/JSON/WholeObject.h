// A JSON object kept whole, for a record this program passes on without reading its fields.
#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo::json {

struct WholeObject {
    boost::json::object content;

    // Any JSON object; another value fails as a type mismatch, a number beyond the double range
    // (read as infinity) as data corrupted.
    static WholeObject decode(const Decoder& in);
    boost::json::value encode(const Encoder& out) const;

    friend bool operator==(const WholeObject&, const WholeObject&) = default;
};

} // namespace nuvlo::json
