// The internet date-time form (RFC 3339): a "T", seconds and a zone designator ("Z" or "+02:00")
// are all required. Some backend resources are read by this form rather than by customISO8601,
// which also takes dates without a zone.
#pragma once

#include <optional>
#include <string_view>

#include "Platform/JSON/Date.h"

namespace nuvlo::json {

enum class FractionalSeconds { allowed, refused };

std::optional<Date> parseInternetDate(std::string_view text, FractionalSeconds fraction);

} // namespace nuvlo::json
