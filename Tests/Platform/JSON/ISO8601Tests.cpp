#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/PeerValueText.h"

namespace nuvlo::json {
namespace {

using namespace std::chrono;

// 2024-05-01T12:30:45Z
constexpr sys_seconds base = sys_days(2024y / May / 1) + 12h + 30min + 45s;

struct AcceptedCase {
    const char* text;
    Date expected;
};

TEST(CustomISO8601, AcceptsEveryFormOfTheRule)
{
    const AcceptedCase cases[] = {
        {"2024-05-01T12:30:45Z", base},
        {"2024-05-01T12:30:45+02:00", base - 2h},
        {"2024-05-01T12:30:45-07:30", base + 7h + 30min},
        {"2024-05-01T12:30:45.5Z", base + 500ms},
        {"2024-05-01T12:30:45.123+01:00", base + 123ms - 1h},
        {"2024-05-01T12:30:45.123456789Z", base + 123456789ns},
        // No zone: UTC, never local time.
        {"2024-05-01T12:30:45.123456", base + 123456us},
        {"2024-05-01T12:30:45.12", base + 120ms},
        {"2024-05-01T12:30:45", base},
        // Beyond nanoseconds, digits are dropped.
        {"2024-05-01T12:30:45.1234567891Z", base + 123456789ns},
        {"2024-02-29T00:00:00Z", sys_days(2024y / February / 29)},
        {"1970-01-01T00:00:00Z", Date{}},
        // The whole range of four-digit years, far beyond the system clock's (so the fractions are given
    // apart: whole dates plus nanoseconds would overflow the clock's own type).
        {"0001-01-01T00:00:00Z", sys_days(1y / January / 1)},
        {"0001-01-01T00:00:00.000000001-00:01", Date(sys_days(1y / January / 1) + 1min, 1ns)},
        {"1600-02-29T12:00:00Z", sys_days(1600y / February / 29) + 12h},
        {"9999-12-31T23:59:59Z", sys_days(9999y / December / 31) + 23h + 59min + 59s},
        {"9999-12-31T23:59:59.999999999Z", Date(sys_days(9999y / December / 31) + 23h + 59min + 59s, 999999999ns)},
    };
    for (const auto& c : cases) {
        const auto parsed = parseISO8601Date(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        EXPECT_EQ(decode<Date>(boost::json::value(c.text)), c.expected) << c.text;
    }
}

TEST(CustomISO8601, RefusesOtherTexts)
{
    const char* refused[] = {
        "2024-05-01",                 // a bare date
        "2024-05-01 12:30:45",        // space separator
        "2024-05-01t12:30:45Z",       // lower-case separator
        "2024-05-01T12:30Z",          // no seconds
        "2024-05-01T12:30:45+0200",   // offset without colon
        "2024-05-01T12:30:45+02",     // hours-only offset
        "2024-05-01T12:30:45.Z",      // empty fraction
        "2024-05-01T12:30:45Zjunk",   // trailing text
        "2024-13-01T12:30:45Z",       // month 13
        "2023-02-29T12:30:45Z",       // not a leap year
        "2024-05-01T24:00:00Z",       // hour 24
        "2024-05-01T12:30:60Z",       // second 60
        "2024-5-1T12:30:45Z",         // short fields
        "12:30:45",
        "",
        "0000-01-01T00:00:00Z",       // year 0
        "10000-01-01T00:00:00Z",      // a five-digit year
    };
    for (const char* text : refused) {
        EXPECT_FALSE(parseISO8601Date(text)) << text;
    }
}

TEST(CustomISO8601, FailureNamesTheTextAndTheField)
{
    const auto document = parse(R"({"created_at": "2024-05-01"})");
    try {
        decode<Date>(document.at("created_at"));
        FAIL() << "a bare date decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.description(), "Cannot decode date from string: 2024-05-01. Expected ISO8601 format.");
    }
}

TEST(CustomISO8601, WithoutAnInstalledRedactorNoPeersValueIsQuoted)
{
    const auto installed = installedPeerValueRedactor().load();
    installPeerValueRedactor(nullptr);
    std::string description;
    try {
        decode<Date>(boost::json::value("token=abc 2024-05-01"));
    } catch (const DecodingError& error) {
        description = error.description();
    }
    installPeerValueRedactor(installed);
    EXPECT_EQ(description, "Cannot decode date from string: <redacted>. Expected ISO8601 format.");
}

TEST(CustomISO8601, NumberIsATypeErrorNotTheDateMessage)
{
    try {
        decode<Date>(boost::json::value(1714566645));
        FAIL() << "a number decoded as a date";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(error.description().find("Cannot decode date"), std::string::npos);
    }
}

TEST(CustomISO8601, WrittenDatesReadBack)
{
    const Date cases[] = {base,
                          base + 123456us,
                          base + 123456789ns,
                          Date{} - 1500ms,
                          Date(sys_days(1y / January / 1), 1ns),
                          Date(sys_days(1y / January / 1) + 23h, 999999999ns),
                          Date(sys_days(1677y / September / 21), 0ns),
                          Date(sys_days(2262y / April / 12), 500ns),
                          Date(sys_days(9999y / December / 31) + 23h + 59min + 59s, 999999999ns)};
    for (const Date date : cases) {
        EXPECT_EQ(decode<Date>(encode(date)), date) << formatISO8601Date(date);
    }
    EXPECT_EQ(formatISO8601Date(Date(sys_days(1y / January / 1), 1000ns)), "0001-01-01T00:00:00.000001Z");
    EXPECT_EQ(formatISO8601Date(sys_days(9999y / December / 31) + 23h + 59min + 59s), "9999-12-31T23:59:59Z");
    EXPECT_EQ(formatISO8601Date(base), "2024-05-01T12:30:45Z");
    EXPECT_EQ(formatISO8601Date(base + 1500ms), "2024-05-01T12:30:46.500000Z");
    EXPECT_EQ(formatISO8601Date(Date{} - 1500ms), "1969-12-31T23:59:58.500000Z");
    EXPECT_EQ(formatISO8601Date(base + 5ns), "2024-05-01T12:30:45.000000005Z");
}

TEST(Date, CarriesFractionsAndMeetsTheSystemClockWhereItCan)
{
    EXPECT_EQ(Date(base, -1ns), Date(base - 1s, 999999999ns));
    EXPECT_EQ(Date(base, 2500ms), base + 2500ms);
    EXPECT_LT(Date(base, 1ns), Date(base, 2ns));
    EXPECT_EQ(Date(base + 5ns).fraction(), 5ns);

    EXPECT_EQ(Date(base + 5ns).timePoint(), system_clock::time_point(base + 5ns));
    EXPECT_FALSE(Date(sys_days(1y / January / 1), 0ns).timePoint()) << "before the clock's range";
    EXPECT_FALSE(Date(sys_days(9999y / December / 31), 0ns).timePoint()) << "after the clock's range";
}

} // namespace
} // namespace nuvlo::json
