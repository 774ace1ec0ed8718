#include "Support/TimeOfDay.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <vector>

#include <unicode/calendar.h>

#include "Platform/Runtime/WallTimeSinceEpoch.h"
#include "Support/SharedDateFormatters.h"

namespace nuvlo::TimeOfDay {

namespace {

UDate timeOfDayUDate(runtime::WallTime time)
{
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

std::unique_ptr<icu::Calendar> userCalendarAt(runtime::WallTime time)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return nullptr;
    calendar->setTime(timeOfDayUDate(time), status);
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

std::int32_t calendarField(std::int64_t value)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min() / 2;
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max() / 2;
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

std::optional<int> signedDecimal(std::string_view piece)
{
    if (piece.starts_with('+'))
        piece.remove_prefix(1);
    if (piece.empty() || piece.starts_with('+'))
        return std::nullopt;
    int value = 0;
    const auto* end = piece.data() + piece.size();
    const auto [parsed, error] = std::from_chars(piece.data(), end, value);
    if (error != std::errc() || parsed != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<HourMinute> parseHourMinute(std::string_view text)
{
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= text.size();) {
        const auto colon = std::min(text.find(':', start), text.size());
        if (colon > start)
            pieces.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    if (pieces.size() != 2)
        return std::nullopt;
    const auto hour = signedDecimal(pieces[0]);
    const auto minute = signedDecimal(pieces[1]);
    if (!hour || !minute)
        return std::nullopt;
    return HourMinute{*hour, *minute};
}

std::optional<runtime::WallTime> today(std::int64_t hour, std::int64_t minute, runtime::WallTime now)
{
    auto calendar = userCalendarAt(now);
    if (!calendar)
        return std::nullopt;
    calendar->setLenient(true);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->set(UCAL_HOUR_OF_DAY, calendarField(hour));
    calendar->set(UCAL_MINUTE, calendarField(minute));
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Far hours and minutes can name an instant beyond what the clock counts.
    return runtime::wallTimeSinceEpoch(std::chrono::duration<double, std::milli>(date));
}

std::optional<HourMinute> of(runtime::WallTime time)
{
    auto calendar = userCalendarAt(time);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const HourMinute result{calendar->get(UCAL_HOUR_OF_DAY, status), calendar->get(UCAL_MINUTE, status)};
    return U_SUCCESS(status) ? std::optional(result) : std::nullopt;
}

std::string shortTimeText(runtime::WallTime time) { return SharedDateFormatters::shortTime().format(timeOfDayUDate(time)); }

} // namespace nuvlo::TimeOfDay
