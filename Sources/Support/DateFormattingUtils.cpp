#include "Support/DateFormattingUtils.h"

#include <memory>

#include <unicode/calendar.h>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/WallTimeSinceEpoch.h"
#include "Support/SharedDateFormatters.h"

namespace nuvlo::DateFormattingUtils {
namespace {

UDate toUDate(Date date)
{
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

// Nothing for an instant the clock's 64-bit nanosecond count cannot hold (about the years 1678 to
// 2262).
std::optional<Date> fromUDate(UDate date) { return runtime::wallTimeSinceEpoch(std::chrono::duration<double, std::milli>(date)); }

Date now()
{
    return runtime::Runtime::isInstalled() ? runtime::Runtime::current().clock().wallNow()
                                           : std::chrono::system_clock::now();
}

std::string format(const SharedDateFormatter& formatter, Date date) { return formatter.format(toUDate(date)); }

struct CalendarDay {
    int32_t year;
    int32_t dayOfYear;
    int32_t weekYear;
    int32_t week;
};

CalendarDay calendarDay(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    return {calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_DAY_OF_YEAR, status),
            calendar.get(UCAL_YEAR_WOY, status), calendar.get(UCAL_WEEK_OF_YEAR, status)};
}

} // namespace

std::optional<Date> parseInternetDateTime(std::string_view text)
{
    // Shown on the system clock, which spans the years 1678 to 2262.
    auto date = SharedDateFormatters::internetDateTimeWithFractionalSeconds().parse(text);
    if (!date)
        date = SharedDateFormatters::internetDateTime().parse(text);
    return date ? date->timePoint() : std::nullopt;
}

std::optional<Date> parseISO8601(std::string_view text)
{
    if (auto date = parseInternetDateTime(text))
        return date;
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    for (const auto* formatter :
         {&SharedDateFormatters::localMicroseconds(), &SharedDateFormatters::localMilliseconds(),
          &SharedDateFormatters::localSeconds(), &SharedDateFormatters::localDateOnly(),
          &SharedDateFormatters::utcMilliseconds(), &SharedDateFormatters::utcSeconds()})
        if (auto date = formatter->parseWhole(source))
            return fromUDate(*date);
    return std::nullopt;
}

std::string formatTimestamp(std::string_view text, DateDisplayStyle style)
{
    auto date = parseISO8601(text);
    if (!date)
        return std::string(text);
    if (style == DateDisplayStyle::relative)
        return relativeFormat(*date);
    auto absolute = format(SharedDateFormatters::sidebar(), *date);
    return absolute.empty() ? std::string(text) : absolute;
}

std::string relativeFormat(Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return format(SharedDateFormatters::monthDayAndTime(), date);
    calendar->setTime(toUDate(now()), status);
    auto today = calendarDay(*calendar);
    calendar->add(UCAL_DATE, -1, status);
    auto yesterday = calendarDay(*calendar);
    calendar->setTime(toUDate(date), status);
    auto day = calendarDay(*calendar);
    if (U_FAILURE(status))
        return format(SharedDateFormatters::monthDayAndTime(), date);

    if (day.year == today.year && day.dayOfYear == today.dayOfYear)
        return "Today, " + format(SharedDateFormatters::shortTime(), date);
    if (day.year == yesterday.year && day.dayOfYear == yesterday.dayOfYear)
        return "Yesterday, " + format(SharedDateFormatters::shortTime(), date);
    if (day.weekYear == today.weekYear && day.week == today.week)
        return format(SharedDateFormatters::weekdayAndTime(), date);
    return format(SharedDateFormatters::monthDayAndTime(), date);
}

} // namespace nuvlo::DateFormattingUtils
