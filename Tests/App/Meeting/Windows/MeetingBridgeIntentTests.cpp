#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "App/Meeting/Windows/MeetingBridgeIntent.h"
#include "App/Meeting/Windows/MeetingIntentPayload.h"
#include "Support/OutsideNumbers.h"

namespace nuvlo::meeting {
namespace {

boost::json::object intentBody(std::string_view text) { return boost::json::parse(text).as_object(); }

TEST(MeetingBridgeIntentTest, WireNamesAreTheCaseNamesMatchedExactly)
{
    const auto cases = json::allCases<MeetingBridgeIntent>();
    ASSERT_EQ(cases.size(), 48u);
    EXPECT_EQ(json::rawText(cases.front()), "reactReady");
    EXPECT_EQ(json::rawText(cases[30]), "copyText");
    EXPECT_EQ(json::rawText(cases.back()), "setCompanionPaneExtent");
    EXPECT_EQ(json::fromRawText<MeetingBridgeIntent>("openCompanionAssistantSession"),
              MeetingBridgeIntent::openCompanionAssistantSession);
    for (const auto* text : {"ReactReady", " reactReady", "reactReady ", "", "react_ready"})
        EXPECT_FALSE(json::fromRawText<MeetingBridgeIntent>(text)) << text;
}

TEST(MeetingBridgeIntentTest, ProcessIdsAreSigned32BitValuesWithAFractionCut)
{
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases{
        {"3.9", 3},
        {"-3.9", -3},
        {"42", 42},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"2147483648.5", std::nullopt},
        {"-2147483649.5", std::nullopt},
        {"2147483647.9", 2147483647},
        {"18446744073709551615", std::nullopt},
        {"1e400", std::nullopt},
        {"\"42\"", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto body = intentBody("{\"processId\":" + text + "}");
        EXPECT_EQ(MeetingIntentPayload::int32Value(body.if_contains("processId")), expected) << text;
    }
    EXPECT_FALSE(MeetingIntentPayload::int32Value(nullptr));
    for (const auto& number : testing::outsideNumbers()) {
        const auto body = intentBody(std::string("{\"processId\":") + number.text + "}");
        EXPECT_EQ(MeetingIntentPayload::int32Value(body.if_contains("processId")), number.signed32Truncated) << number.text;
    }
}

TEST(MeetingBridgeIntentTest, OptionalValuesTellMissingFromInvalid)
{
    const auto body = intentBody(R"({"name":"","flag":false,"count":1,"none":null,"day":"2024-05-01","empty":""})");
    EXPECT_TRUE(MeetingIntentPayload::optionalString("absent", body).isMissing());
    EXPECT_EQ(*MeetingIntentPayload::optionalString("name", body).get(), "");
    EXPECT_TRUE(MeetingIntentPayload::optionalString("none", body).isInvalid());
    EXPECT_TRUE(MeetingIntentPayload::optionalString("count", body).isInvalid());
    EXPECT_EQ(*MeetingIntentPayload::optionalBool("flag", body).get(), false);
    EXPECT_TRUE(MeetingIntentPayload::optionalBool("count", body).isInvalid());
    EXPECT_TRUE(MeetingIntentPayload::optionalBool("none", body).isInvalid());
    EXPECT_TRUE(MeetingIntentPayload::optionalBool("absent", body).isMissing());
    for (const auto* key : {"absent", "none", "empty"})
        EXPECT_EQ(*MeetingIntentPayload::optionalISODate(key, body).get(), std::nullopt) << key;
    EXPECT_EQ(*MeetingIntentPayload::optionalISODate("day", body).get(), "2024-05-01");
    EXPECT_TRUE(MeetingIntentPayload::optionalISODate("count", body).isInvalid());
    EXPECT_TRUE(MeetingIntentPayload::optionalISODate("name", intentBody(R"({"name":"yesterday"})")).isInvalid());
}

TEST(MeetingBridgeIntentTest, RequiredStringsNeedEveryKeyAsText)
{
    const auto body = intentBody(R"({"a":"1","b":"","c":3})");
    EXPECT_EQ(MeetingIntentPayload::requiredStrings({"a", "b"}, body),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", ""}}));
    EXPECT_FALSE(MeetingIntentPayload::requiredStrings({"a", "c"}, body));
    EXPECT_FALSE(MeetingIntentPayload::requiredStrings({"a", "d"}, body));
    EXPECT_EQ(MeetingIntentPayload::requiredStrings({}, body), (std::map<std::string, std::string>{}));
}

// Every filter key present and accepted, with `changes` merged over them.
std::optional<MeetingHistorySearchFilters> filtersWith(std::string_view changes,
                                                       std::initializer_list<std::string_view> removed = {})
{
    auto body = intentBody(R"({"type":"setMeetingSearchFilters","queryMode":"and","name":" Weekly ","nameMode":"or",
        "purpose":"","purposeMode":"and","participants":"Ann","participantsMode":"and","transcript":"",
        "transcriptMode":"or","source":"","sourceMode":"and","processing":"complete","analysis":"has_analysis"})");
    for (const auto& [key, value] : intentBody(changes))
        body[key] = value;
    for (const auto key : removed)
        body.erase(key);
    return MeetingIntentPayload::meetingHistorySearchFilters(body);
}

TEST(MeetingBridgeIntentTest, SearchFiltersAreReadWhole)
{
    const auto filters = filtersWith(R"({"startDate":"2024-05-01","endDate":"2024-05-01"})");
    ASSERT_TRUE(filters);
    EXPECT_EQ(filters->name, " Weekly ");
    EXPECT_EQ(filters->participants, "Ann");
    EXPECT_EQ(filters->nameMode, MeetingSearchTermMode::or_);
    EXPECT_EQ(filters->transcriptMode, MeetingSearchTermMode::or_);
    EXPECT_EQ(filters->processing, MeetingProcessingFilter::complete);
    EXPECT_EQ(filters->analysis, MeetingAnalysisFilter::hasAnalysis);
    EXPECT_EQ(filters->startDate, "2024-05-01");
    EXPECT_EQ(filters->endDate, "2024-05-01");

    const auto open = filtersWith(R"({"startDate":"","endDate":null})");
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->startDate);
    EXPECT_FALSE(open->endDate);
    EXPECT_TRUE(filtersWith("{}"));
}

TEST(MeetingBridgeIntentTest, MalformedSearchFiltersAreRefused)
{
    const std::vector<std::string> changes{
        R"({"queryMode":"AND"})",
        R"({"sourceMode":"either"})",
        R"({"processing":"Complete"})",
        R"({"analysis":"hasAnalysis"})",
        R"({"name":3})",
        R"({"startDate":"2024-05-01","endDate":"2024-04-30"})",
        R"({"startDate":"2024-02-30"})",
        R"({"endDate":"2024-13-01"})",
        R"({"startDate":"2024-05-01T10:00:00Z"})",
        R"({"startDate":"May 1, 2024"})",
        R"({"endDate":20240501})",
    };
    for (const auto& change : changes)
        EXPECT_FALSE(filtersWith(change)) << change;
    EXPECT_FALSE(filtersWith("{}", {"source"}));
    EXPECT_FALSE(filtersWith("{}", {"analysis"}));
}

} // namespace
} // namespace nuvlo::meeting
