#include "Support/DateFormattingUtils.h"

#include <array>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Platform/JSON/ISO8601.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::DateFormattingUtils {
namespace {

UDate toUDate(Date date)
{
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

// Nothing for an instant the clock's 64-bit nanosecond count cannot hold (about the years 1678 to
// 2262), which converting would overflow.
std::optional<Date> fromUDate(UDate date)
{
    constexpr auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(Date::duration::max()).count();
    if (!(date > -static_cast<UDate>(limit) && date < static_cast<UDate>(limit)))
        return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double, std::milli>(date)));
}

Date now()
{
    return runtime::Runtime::isInstalled() ? runtime::Runtime::current().clock().wallNow()
                                           : std::chrono::system_clock::now();
}

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Formatters are made per call: each holds a calendar, and none is shared between threads.
std::unique_ptr<icu::SimpleDateFormat> formatter(const char* pattern, const icu::Locale& locale,
                                                 const icu::TimeZone* zone = nullptr)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->setLenient(false);
    if (zone)
        format->setTimeZone(*zone);
    return format;
}

// The whole text must match the pattern; a prefix match is no match.
std::optional<Date> parseWhole(const char* pattern, std::string_view text, const icu::TimeZone* zone)
{
    auto format = formatter(pattern, icu::Locale("en_US_POSIX"), zone);
    if (!format)
        return std::nullopt;
    auto source = unicode(text);
    icu::ParsePosition position(0);
    UDate date = format->parse(source, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return std::nullopt;
    return fromUDate(date);
}

bool hasZoneDesignator(std::string_view text)
{
    if (text.ends_with('Z'))
        return true;
    if (text.size() < 6)
        return false;
    auto offset = text.substr(text.size() - 6);
    return (offset[0] == '+' || offset[0] == '-') && offset[3] == ':';
}

std::string format(const icu::SimpleDateFormat& format, Date date)
{
    icu::UnicodeString text;
    format.format(toUDate(date), text);
    return utf8(text);
}

std::string formatWith(const char* pattern, Date date)
{
    auto formatted = formatter(pattern, icu::Locale::getDefault());
    return formatted ? format(*formatted, date) : std::string();
}

std::string shortTime(Date date)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort));
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(toUDate(date), text);
    return utf8(text);
}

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
    if (!hasZoneDesignator(text))
        return std::nullopt;
    // Shown on the system clock, which spans the years 1678 to 2262.
    const auto date = json::parseISO8601Date(text);
    return date ? date->timePoint() : std::nullopt;
}

std::optional<Date> parseISO8601(std::string_view text)
{
    if (auto date = parseInternetDateTime(text))
        return date;
    std::unique_ptr<icu::TimeZone> local(icu::TimeZone::createDefault());
    for (const char* pattern : {"yyyy-MM-dd'T'HH:mm:ss.SSSSSS", "yyyy-MM-dd'T'HH:mm:ss.SSS", "yyyy-MM-dd'T'HH:mm:ss",
                                "yyyy-MM-dd"})
        if (auto date = parseWhole(pattern, text, local.get()))
            return date;
    const icu::TimeZone* utc = icu::TimeZone::getGMT();
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss.SSS", "yyyy-MM-dd HH:mm:ss"})
        if (auto date = parseWhole(pattern, text, utc))
            return date;
    return std::nullopt;
}

std::string formatTimestamp(std::string_view text, DateDisplayStyle style)
{
    auto date = parseISO8601(text);
    if (!date)
        return std::string(text);
    if (style == DateDisplayStyle::relative)
        return relativeFormat(*date);
    auto absolute = formatter("yyyy-MM-dd h:mm a", icu::Locale::getDefault());
    if (!absolute)
        return std::string(text);
    auto symbols = std::make_unique<icu::DateFormatSymbols>(*absolute->getDateFormatSymbols());
    const std::array<icu::UnicodeString, 2> amPm = {"am", "pm"};
    symbols->setAmPmStrings(amPm.data(), 2);
    absolute->adoptDateFormatSymbols(symbols.release());
    return format(*absolute, *date);
}

std::string relativeFormat(Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return formatWith("MMM d, h:mm a", date);
    calendar->setTime(toUDate(now()), status);
    auto today = calendarDay(*calendar);
    calendar->add(UCAL_DATE, -1, status);
    auto yesterday = calendarDay(*calendar);
    calendar->setTime(toUDate(date), status);
    auto day = calendarDay(*calendar);
    if (U_FAILURE(status))
        return formatWith("MMM d, h:mm a", date);

    if (day.year == today.year && day.dayOfYear == today.dayOfYear)
        return "Today, " + shortTime(date);
    if (day.year == yesterday.year && day.dayOfYear == yesterday.dayOfYear)
        return "Yesterday, " + shortTime(date);
    if (day.weekYear == today.weekYear && day.week == today.week)
        return formatWith("EEEE, h:mm a", date);
    return formatWith("MMM d, h:mm a", date);
}

} // namespace nuvlo::DateFormattingUtils
