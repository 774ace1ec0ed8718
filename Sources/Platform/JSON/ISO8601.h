// The backend's date rule. Accepted, all with a four-digit year, "T", and two-digit fields with colons:
//   2024-05-01T12:30:45Z, 2024-05-01T12:30:45+02:00      RFC 3339 without fraction
//   2024-05-01T12:30:45.5Z, ...45.123456-07:30          RFC 3339 with a fraction of any length
//   2024-05-01T12:30:45.123456, 2024-05-01T12:30:45      no zone: read as UTC, never local time
// A fraction may have any number of digits, with a zone or without; digits beyond nanoseconds are
// dropped. Years run from 0001 to 9999. Refused: year 0000, a bare date, a space or lower-case separator, a missing seconds field, an offset
// without colon, out-of-range fields (month 13, hour 24, second 60, February 30), anything trailing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/JSON/Date.h"

namespace nuvlo::json {

class Decoder;

std::optional<Date> parseISO8601Date(std::string_view text);

// The date decoding of every decoder of backend answers (the rule named customISO8601): a value that
// is not a string is a typeMismatch; a string outside the rule is dataCorrupted with the description
// "Cannot decode date from string: <text>. Expected ISO8601 format.". It keeps no state.
Date customISO8601(const Decoder& in);

// How dates are written: RFC 3339 in UTC with "Z"; no fraction for whole seconds, six digits for whole
// microseconds, else nine. customISO8601 reads every written date back equal.
std::string formatISO8601Date(Date date);

} // namespace nuvlo::json
