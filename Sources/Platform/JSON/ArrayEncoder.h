// Builds a JSON array element by element, for records carried as fixed arrays.
// Member templates are defined in "Platform/JSON/Coding.h".
#pragma once

#include <boost/json/array.hpp>

#include "Platform/JSON/Encoder.h"

namespace nuvlo::json {

class ArrayEncoder {
public:
    explicit ArrayEncoder(const Encoder& encoder) : encoder_(encoder) {}

    template <class T> ArrayEncoder& append(const T& value);

    // Hands the array over; the encoder is empty afterwards.
    boost::json::value finish();

private:
    Encoder encoder_;
    boost::json::array array_;
};

} // namespace nuvlo::json
