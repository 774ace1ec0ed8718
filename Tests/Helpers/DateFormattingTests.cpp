// Backend timestamps: which texts parse and how, and the shared formatters following the user's
// locale and time zone when those change while the process runs.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "Support/DateFormattingUtils.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono;

class DateFormatting : public RuntimeTest {
protected:
    DateFormatting() { use("en_US", "UTC"); }

    ~DateFormatting() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
        icu::TimeZone::adoptDefault(savedZone_.release());
    }

    static void use(const char* locale, const char* zone)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }

    static sys_seconds at(int year, int month, int day, int hour, int minute, int second)
    {
        return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + seconds(second);
    }

private:
    icu::Locale savedLocale_ = icu::Locale::getDefault();
    std::unique_ptr<icu::TimeZone> savedZone_{icu::TimeZone::createDefault()};
};

TEST_F(DateFormatting, EachBackendFormParsesWithItsOwnZoneRule)
{
    use("en_US", "Europe/Berlin");
    // Milliseconds since the epoch; dates are held as floating-point seconds.
    const auto parsed = [](std::string_view text) -> std::optional<std::int64_t> {
        const auto date = DateFormattingUtils::parseISO8601(text);
        if (!date)
            return std::nullopt;
        return std::llround(duration<double, std::milli>(date->time_since_epoch()).count());
    };
    const auto ms = [](sys_time<milliseconds> time) { return std::optional(time.time_since_epoch().count()); };
    EXPECT_EQ(parsed("2024-05-06T15:04:05.123Z"), ms(at(2024, 5, 6, 15, 4, 5) + milliseconds(123)));
    EXPECT_EQ(parsed("2024-05-06T15:04:05+02:00"), ms(at(2024, 5, 6, 13, 4, 5)));
    EXPECT_EQ(parsed("2024-05-06T15:04:05.123456"), ms(at(2024, 5, 6, 13, 4, 5) + milliseconds(123)))
        << "local time, Berlin being two hours ahead in May";
    EXPECT_EQ(parsed("2024-05-06"), ms(at(2024, 5, 5, 22, 0, 0))) << "local midnight";
    EXPECT_EQ(parsed("2024-05-06 15:04:05"), ms(at(2024, 5, 6, 15, 4, 5))) << "a blank for the T reads as UTC";
    for (const auto* text : {"", "yesterday", "2024-05-06T15:04", "2024-05-06T15:04:05.123456junk"})
        EXPECT_FALSE(parsed(text)) << text;
}

TEST_F(DateFormatting, TheSharedFormattersFollowLocaleAndZoneChanges)
{
    const std::string text = "2024-05-06T15:04:05Z";
    EXPECT_EQ(DateFormattingUtils::formatTimestamp(text, DateDisplayStyle::absolute), "2024-05-06 3:04 pm");
    use("en_US", "Asia/Tokyo");
    EXPECT_EQ(DateFormattingUtils::formatTimestamp(text, DateDisplayStyle::absolute), "2024-05-07 12:04 am");

    // The virtual clock stands at Thursday 2025-12-18 12:00 UTC.
    use("en_US", "UTC");
    env.clock().advanceTimeOnly(hours(12));
    const std::string thisWeek = "2025-12-16T15:04:05Z";
    EXPECT_EQ(DateFormattingUtils::formatTimestamp(thisWeek, DateDisplayStyle::relative), "Tuesday, 3:04 PM");
    use("de_DE", "UTC");
    EXPECT_TRUE(DateFormattingUtils::formatTimestamp(thisWeek, DateDisplayStyle::relative).starts_with("Dienstag, "));
}

} // namespace
} // namespace nuvlo::testing
