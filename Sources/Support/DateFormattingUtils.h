// Parsing and display of the timestamps the backend sends as text. None of these fails: a text
// that is no timestamp gives no date, and is shown unchanged.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::DateFormattingUtils {

using Date = std::chrono::system_clock::time_point;

// RFC 3339 with a zone designator ("Z" or "+02:00"), with or without fractional seconds.
std::optional<Date> parseInternetDateTime(std::string_view text);

// Internet date-time first; then local date-times with microseconds, milliseconds, seconds or a
// bare date in the current time zone; then "yyyy-MM-dd HH:mm:ss(.SSS)" in UTC.
std::optional<Date> parseISO8601(std::string_view text);

// The text unchanged when it does not parse; else "2024-05-06 3:04 pm" or the relative form.
std::string formatTimestamp(std::string_view text, DateDisplayStyle style);

// "Today, 3:04 PM", "Yesterday, 3:04 PM", "Monday, 3:04 PM" within the current week, else
// "May 6, 3:04 PM", by the current calendar, locale and time zone. "Now" is the runtime's clock.
std::string relativeFormat(Date date);

} // namespace nuvlo::DateFormattingUtils
