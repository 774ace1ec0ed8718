// The backend's date rule. Accepted, all with a four-digit year, "T", and two-digit fields with colons:
//   2024-05-01T12:30:45Z, 2024-05-01T12:30:45+02:00      RFC 3339 without fraction
//   2024-05-01T12:30:45.5Z, ...45.123456-07:30          RFC 3339 with a fraction of any length
//   2024-05-01T12:30:45.123456, 2024-05-01T12:30:45      no zone: read as UTC, never local time
// A fraction without zone may have any number of digits, not only six. Digits beyond nanoseconds are
// dropped. Refused: a bare date, a space or lower-case separator, a missing seconds field, an offset
// without colon, out-of-range fields (month 13, hour 24, second 60, February 30), anything trailing.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nuvlo::json {

class Decoder;

using Date = std::chrono::system_clock::time_point;

std::optional<Date> parseISO8601Date(std::string_view text);

// The date decoding of every decoder of backend answers (the rule named customISO8601): a value that
// is not a string is a typeMismatch; a string outside the rule is dataCorrupted with the description
// "Cannot decode date from string: <text>. Expected ISO8601 format.". It keeps no state.
Date customISO8601(const Decoder& in);

// How dates are written: RFC 3339 in UTC with "Z", a fraction of six digits only when the time has
// microseconds (finer parts are dropped). customISO8601 reads it back.
std::string formatISO8601Date(Date date);

} // namespace nuvlo::json
