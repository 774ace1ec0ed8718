// Text to boost::json::value: the one parser of the code. Strict JSON (no comments, no trailing commas,
// valid UTF-8), nesting up to 512 levels. Numbers are read exactly: a double is the nearest to its text,
// so written numbers read back bit for bit; "-0" is -0.0; a number beyond the double range makes the text
// malformed (no value could be written back with it), one below it is ±0.
#pragma once

#include <optional>
#include <string_view>

#include <boost/json/value.hpp>

namespace nuvlo::json {

// Malformed text throws DecodingError (dataCorrupted) whose description names the parser's complaint.
boost::json::value parse(std::string_view text);

// For callers that treat text that is not JSON as an ordinary answer.
std::optional<boost::json::value> tryParse(std::string_view text);

} // namespace nuvlo::json
