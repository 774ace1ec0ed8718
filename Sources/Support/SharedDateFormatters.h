// The date formatters of timestamp display, each made once and then shared: making an ICU
// formatter loads locale data and costs far more than formatting one date. A formatter that
// follows the user's locale or time zone is made again only after that setting changed. Each is
// used under its own lock, so callers on any thread see whole results.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include "Platform/JSON/Date.h"

namespace nuvlo {

class SharedDateFormatter {
public:
    enum class Zone { current, utc };
    using Make = std::unique_ptr<icu::DateFormat> (*)(const icu::Locale& locale);

    // `make` gets the locale to use: the current one, or "en_US_POSIX" when `posixLocale`.
    SharedDateFormatter(Make make, bool posixLocale, Zone zone);

    // Empty when the formatter could not be made.
    std::string format(UDate date) const;
    // The date only when the whole text matches.
    std::optional<UDate> parseWhole(const icu::UnicodeString& text) const;

private:
    // Under the lock: the formatter for the settings in force now.
    icu::DateFormat* current() const;

    Make make_;
    bool posixLocale_;
    Zone zone_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<icu::DateFormat> format_;
    mutable std::string madeForLocale_;
    mutable icu::UnicodeString madeForZone_;
    mutable bool made_ = false;
};

// RFC 3339 with a zone designator; the fractional form requires fractional seconds, the plain
// form refuses them. Stateless.
class InternetDateTimeParser {
public:
    explicit InternetDateTimeParser(bool fractionalSeconds) : fractionalSeconds_(fractionalSeconds) {}
    std::optional<json::Date> parse(std::string_view text) const;

private:
    bool fractionalSeconds_;
};

namespace SharedDateFormatters {

const InternetDateTimeParser& internetDateTimeWithFractionalSeconds();
const InternetDateTimeParser& internetDateTime();
// "yyyy-MM-dd h:mm a" with "am" and "pm".
const SharedDateFormatter& sidebar();
const SharedDateFormatter& shortTime();
const SharedDateFormatter& weekdayAndTime();
const SharedDateFormatter& monthDayAndTime();
const SharedDateFormatter& localMicroseconds();
const SharedDateFormatter& localMilliseconds();
const SharedDateFormatter& localSeconds();
const SharedDateFormatter& localDateOnly();
// "yyyy-MM-dd" in UTC, for day texts that name a calendar day rather than a moment.
const SharedDateFormatter& utcDateOnly();
const SharedDateFormatter& utcMilliseconds();
const SharedDateFormatter& utcSeconds();
// "MMM d" in the user's locale, in UTC.
const SharedDateFormatter& monthDayInUTC();

// A non-lenient formatter of `pattern` in `locale`, without a time zone of its own.
std::unique_ptr<icu::DateFormat> patternFormatter(const char* pattern, const icu::Locale& locale);

} // namespace SharedDateFormatters

} // namespace nuvlo
