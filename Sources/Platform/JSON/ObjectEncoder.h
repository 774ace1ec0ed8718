// Builds a record's JSON object field by field, in the order the fields are written.
// With convertToSnakeCase field keys are converted; an absent std::optional is left out, never null.
// Member templates are defined in "Platform/JSON/Coding.h".
#pragma once

#include <string_view>

#include <boost/json/object.hpp>

#include "Platform/JSON/Encoder.h"

namespace nuvlo::json {

class ObjectEncoder {
public:
    explicit ObjectEncoder(const Encoder& encoder) : encoder_(encoder) {}

    template <class T> ObjectEncoder& field(std::string_view key, const T& value);

    // Hands the object over; the encoder is empty afterwards.
    boost::json::value finish();

private:
    Encoder encoder_;
    boost::json::object object_;
};

} // namespace nuvlo::json
