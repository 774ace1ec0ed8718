// boost::json::value to compact JSON text. Boost's own serializer prints 120.5 as "1.205E2"; this one
// prints doubles in their shortest round-trip form (120.5, 1.4, 2.0 as "2", 1e21 as "1e+21").
// Object members keep their order. Strings are escaped as JSON requires ("\"", "\\", control characters);
// well-formed UTF-8 passes through unchanged, and each ill-formed sequence is written as U+FFFD, so the
// text is always valid JSON.
#pragma once

#include <string>

#include <boost/json/value.hpp>

namespace nuvlo::json {

// A NaN or infinite double throws EncodingError at its key path; nothing is returned then.
std::string write(const boost::json::value& value);

} // namespace nuvlo::json
