// Text to boost::json::value. Strict JSON (no comments, no trailing commas, valid UTF-8),
// nesting up to 512 levels.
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
