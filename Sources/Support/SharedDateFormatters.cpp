#include "Support/SharedDateFormatters.h"

#include <array>

#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Platform/JSON/ISO8601.h"

namespace nuvlo {

namespace {

bool hasZoneDesignator(std::string_view text)
{
    if (text.ends_with('Z'))
        return true;
    if (text.size() < 6)
        return false;
    const auto offset = text.substr(text.size() - 6);
    return (offset[0] == '+' || offset[0] == '-') && offset[3] == ':';
}

// The seconds field of "yyyy-MM-ddTHH:mm:ss" ends at index 19; a fraction starts there.
bool hasFractionalSeconds(std::string_view text) { return text.size() > 19 && text[19] == '.'; }

template <const char* Pattern>
std::unique_ptr<icu::DateFormat> withPattern(const icu::Locale& locale)
{
    return SharedDateFormatters::patternFormatter(Pattern, locale);
}

std::unique_ptr<icu::DateFormat> sidebarFormatter(const icu::Locale& locale)
{
    auto format = SharedDateFormatters::patternFormatter("yyyy-MM-dd h:mm a", locale);
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return nullptr;
    auto symbols = std::make_unique<icu::DateFormatSymbols>(*simple->getDateFormatSymbols());
    const std::array<icu::UnicodeString, 2> amPm = {"am", "pm"};
    symbols->setAmPmStrings(amPm.data(), 2);
    simple->adoptDateFormatSymbols(symbols.release());
    return format;
}

std::unique_ptr<icu::DateFormat> shortTimeFormatter(const icu::Locale& locale)
{
    return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
}

constexpr char weekdayPattern[] = "EEEE, h:mm a";
constexpr char monthDayPattern[] = "MMM d, h:mm a";
constexpr char microsecondsPattern[] = "yyyy-MM-dd'T'HH:mm:ss.SSSSSS";
constexpr char millisecondsPattern[] = "yyyy-MM-dd'T'HH:mm:ss.SSS";
constexpr char secondsPattern[] = "yyyy-MM-dd'T'HH:mm:ss";
constexpr char dateOnlyPattern[] = "yyyy-MM-dd";
constexpr char utcMillisecondsPattern[] = "yyyy-MM-dd HH:mm:ss.SSS";
constexpr char utcSecondsPattern[] = "yyyy-MM-dd HH:mm:ss";
constexpr char monthDayOnlyPattern[] = "MMM d";

} // namespace

SharedDateFormatter::SharedDateFormatter(Make make, bool posixLocale, Zone zone)
    : make_(make)
    , posixLocale_(posixLocale)
    , zone_(zone)
{
}

icu::DateFormat* SharedDateFormatter::current() const
{
    const icu::Locale locale = posixLocale_ ? icu::Locale("en_US_POSIX") : icu::Locale::getDefault();
    icu::UnicodeString zone = "UTC";
    std::unique_ptr<icu::TimeZone> currentZone;
    if (zone_ == Zone::current) {
        currentZone.reset(icu::TimeZone::createDefault());
        currentZone->getID(zone);
    }
    if (made_ && madeForLocale_ == locale.getName() && madeForZone_ == zone)
        return format_.get();
    format_ = make_(locale);
    if (format_)
        format_->adoptTimeZone(currentZone ? currentZone.release() : icu::TimeZone::getGMT()->clone());
    madeForLocale_ = locale.getName();
    madeForZone_ = zone;
    made_ = true;
    return format_.get();
}

std::string SharedDateFormatter::format(UDate date) const
{
    std::lock_guard lock(mutex_);
    auto* formatter = current();
    if (!formatter)
        return {};
    icu::UnicodeString text;
    formatter->format(date, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::optional<UDate> SharedDateFormatter::parseWhole(const icu::UnicodeString& text) const
{
    std::lock_guard lock(mutex_);
    auto* formatter = current();
    if (!formatter)
        return std::nullopt;
    icu::ParsePosition position(0);
    const UDate date = formatter->parse(text, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
        return std::nullopt;
    return date;
}

std::optional<json::Date> InternetDateTimeParser::parse(std::string_view text) const
{
    if (!hasZoneDesignator(text) || hasFractionalSeconds(text) != fractionalSeconds_)
        return std::nullopt;
    return json::parseISO8601Date(text);
}

namespace SharedDateFormatters {

std::unique_ptr<icu::DateFormat> patternFormatter(const char* pattern, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->setLenient(false);
    return format;
}

const InternetDateTimeParser& internetDateTimeWithFractionalSeconds()
{
    static const InternetDateTimeParser parser(true);
    return parser;
}

const InternetDateTimeParser& internetDateTime()
{
    static const InternetDateTimeParser parser(false);
    return parser;
}

#define NUVLO_SHARED_FORMATTER(name, make, posix, zone)                                                               \
    const SharedDateFormatter& name()                                                                                  \
    {                                                                                                                  \
        static const SharedDateFormatter formatter(make, posix, SharedDateFormatter::Zone::zone);                      \
        return formatter;                                                                                              \
    }

NUVLO_SHARED_FORMATTER(sidebar, sidebarFormatter, false, current)
NUVLO_SHARED_FORMATTER(shortTime, shortTimeFormatter, false, current)
NUVLO_SHARED_FORMATTER(weekdayAndTime, withPattern<weekdayPattern>, false, current)
NUVLO_SHARED_FORMATTER(monthDayAndTime, withPattern<monthDayPattern>, false, current)
NUVLO_SHARED_FORMATTER(localMicroseconds, withPattern<microsecondsPattern>, true, current)
NUVLO_SHARED_FORMATTER(localMilliseconds, withPattern<millisecondsPattern>, true, current)
NUVLO_SHARED_FORMATTER(localSeconds, withPattern<secondsPattern>, true, current)
NUVLO_SHARED_FORMATTER(localDateOnly, withPattern<dateOnlyPattern>, true, current)
NUVLO_SHARED_FORMATTER(utcDateOnly, withPattern<dateOnlyPattern>, true, utc)
NUVLO_SHARED_FORMATTER(utcMilliseconds, withPattern<utcMillisecondsPattern>, true, utc)
NUVLO_SHARED_FORMATTER(utcSeconds, withPattern<utcSecondsPattern>, true, utc)
NUVLO_SHARED_FORMATTER(monthDayInUTC, withPattern<monthDayOnlyPattern>, false, utc)

#undef NUVLO_SHARED_FORMATTER

} // namespace SharedDateFormatters

} // namespace nuvlo
