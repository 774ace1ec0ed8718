// Times of day in the user's calendar and time zone (ICU's defaults): today at an hour and minute,
// the hour and minute of a moment, and the locale's short time form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::TimeOfDay {

struct HourMinute {
    int hour = 0;
    int minute = 0;
    bool operator==(const HourMinute&) const = default;
};

// "H:M": two decimal integers, each with an optional sign, split at ":" with empty pieces dropped
// ("7:30:" reads as 7 and 30). None for anything else. Not range-checked.
std::optional<HourMinute> parseHourMinute(std::string_view text);

// The day of `now` at `hour`:`minute`:00. Values out of range carry over as the calendar carries
// them (hour 25 is 01:00 the next day); a wall time a clock change skips moves to the next one
// that exists, a repeated one takes its first occurrence. None when the calendar fails.
std::optional<runtime::WallTime> today(std::int64_t hour, std::int64_t minute, runtime::WallTime now);
std::optional<HourMinute> of(runtime::WallTime time);
// The locale's short time style without a date ("3:00 AM", "15:00").
std::string shortTimeText(runtime::WallTime time);

} // namespace nuvlo::TimeOfDay
