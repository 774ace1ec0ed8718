// The meeting history operations against the stand-in backend.
#include <boost/url/parse.hpp>
#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Services/Settings/SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

const std::string kMeeting = R"({"id":"m1","name":"Standup","participants":["Ada"],"start_time":"2024-05-01T10:00:00Z",
    "is_post_processed":false})";

class MeetingsAPITests : public SettingsAPITest {
protected:
    MeetingsAPITests() { markBackendAvailable(); }

    // The query items of the one search the stand-in received, decoded, in order.
    std::vector<std::pair<std::string, std::string>> searchItems() const
    {
        const auto sent = requestsTo("/meetings/search");
        EXPECT_EQ(sent.size(), 1u);
        std::vector<std::pair<std::string, std::string>> items;
        if (sent.empty())
            return items;
        const auto target = boost::urls::parse_origin_form(sent.back().target);
        for (const auto& param : target->params())
            items.emplace_back(param.key, param.value);
        return items;
    }
};

TEST_F(MeetingsAPITests, DefaultSearchAsksForOnePageOnly)
{
    backend->script("GET", "/meetings/search", {ScriptedAnswer::json(200, "[" + kMeeting + "]")});
    const auto found = run(searchMeetings(client(), "", {}, 50, 0)).value();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Standup");
    EXPECT_EQ(requestsTo("/meetings/search").at(0).target, "/meetings/search?limit=50&offset=0");
}

TEST_F(MeetingsAPITests, EveryFilterGoesOutInItsPlaceAndSurvivesEncoding)
{
    backend->script("GET", "/meetings/search", {ScriptedAnswer::json(200, "[]")});
    MeetingHistorySearchFilters filters;
    filters.queryMode = MeetingSearchTermMode::or_;
    filters.name = "C++ & =#";
    filters.purpose = "plan ";
    filters.purposeMode = MeetingSearchTermMode::or_;
    filters.participants = "Ada";
    filters.transcript = "50% +1";
    filters.source = "zoom";
    filters.sourceMode = MeetingSearchTermMode::or_;
    filters.startDate = "";
    filters.endDate = "2024-06-01";
    filters.processing = MeetingProcessingFilter::incomplete;
    filters.analysis = MeetingAnalysisFilter::hasAnalysis;
    run(searchMeetings(client(), "  ", filters, 20, 40)).value();
    EXPECT_EQ(searchItems(), (std::vector<std::pair<std::string, std::string>>{
                                 {"limit", "20"}, {"offset", "40"}, {"query", "  "}, {"query_mode", "or"},
                                 {"name", "C++ & =#"}, {"name_mode", "and"}, {"purpose", "plan "}, {"purpose_mode", "or"},
                                 {"participants", "Ada"}, {"participants_mode", "and"}, {"transcript", "50% +1"},
                                 {"transcript_mode", "and"}, {"source", "zoom"}, {"source_mode", "or"}, {"start_date", ""},
                                 {"end_date", "2024-06-01"}, {"processing", "incomplete"}, {"analysis", "has_analysis"}}));
}

TEST_F(MeetingsAPITests, BlankTermsAndDefaultFiltersAreLeftOut)
{
    MeetingHistorySearchFilters filters;
    filters.name = " \n ";
    filters.transcript = "x";
    filters.processing = MeetingProcessingFilter::complete;
    filters.analysis = MeetingAnalysisFilter::noAnalysis;
    EXPECT_EQ(meetingSearchPath("q", filters, 50, 0),
              "/meetings/search?limit=50&offset=0&query=q&query_mode=and&transcript=x&transcript_mode=and&processing=complete"
              "&analysis=no_analysis");
}

TEST_F(MeetingsAPITests, MeetingReadsTheTranscriptWhenThereIsOne)
{
    backend->script("GET", "/meetings/m1",
                    {ScriptedAnswer::json(200, R"({"metadata":)" + kMeeting + R"(,"transcript":null})"),
                     ScriptedAnswer::json(200, R"({"metadata":)" + kMeeting + R"(,"transcript":{"meeting_id":"m1","segments":[]}})"),
                     ScriptedAnswer::json(200, R"({"transcript":null})")});
    const auto [metadata, none] = run(getMeeting(client(), "m1")).value();
    EXPECT_EQ(metadata.id, "m1");
    EXPECT_FALSE(none);
    EXPECT_EQ(run(getMeeting(client(), "m1")).value().second->meetingId, "m1");
    const auto error = run(getMeeting(client(), "m1")).failureAs<json::DecodingError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path().toString(), "metadata");
}

TEST_F(MeetingsAPITests, AnalysesAreListedLoadedAndDeleted)
{
    const std::string analysis = R"({"analyzed_at":"2024-05-01","model_used":"m","modes_analyzed":["summary"],"summary":"S",)"
                                 R"("transcript_duration":61,"speaker_count":2,"processing_time":3.5})";
    backend->script("GET", "/meetings/m1/analyses",
                    {ScriptedAnswer::json(200, R"([{"timestamp":"t","filename":"a 1.json","modes":["summary"],"model_used":"m"}])")});
    backend->script("GET", "/meetings/m1/analyses/a%201.json", {ScriptedAnswer::json(200, analysis), ScriptedAnswer::json(200, "[]")});
    backend->script("DELETE", "/meetings/m1/analyses/a%201.json", {ScriptedAnswer::json(200, "{}"), ScriptedAnswer::json(404, "{}")});
    const auto entries = run(listMeetingAnalyses(client(), "m1")).value();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].modelUsed, "m");
    const auto loaded = run(getMeetingAnalysis(client(), "m1", "a 1.json")).value();
    EXPECT_EQ(loaded.summary, "S");
    EXPECT_EQ(loaded.formattedDuration(), "1m 1s");
    EXPECT_TRUE(run(getMeetingAnalysis(client(), "m1", "a 1.json")).failureAs<json::DecodingError>());
    run(deleteMeetingAnalysis(client(), "m1", "a 1.json")).value();
    EXPECT_EQ(failure(run(deleteMeetingAnalysis(client(), "m1", "a 1.json"))), "The Nuvlo backend returned an error (HTTP 404).");
}

TEST_F(MeetingsAPITests, ListAndMetadataSave)
{
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, "[" + kMeeting + "," + kMeeting + "]")});
    backend->script("PUT", "/meetings/m1", {ScriptedAnswer::text(200, "ignored")});
    EXPECT_EQ(run(listMeetings(client(), 50, 100)).value().size(), 2u);
    EXPECT_EQ(requestsTo("/meetings").at(0).target, "/meetings?limit=50&offset=100");
    run(updateMeetingMetadata(client(), "m1", "Standup", "", {})).value();
    run(updateMeetingMetadata(client(), "m1", "Standup", "Plan", {"Ada", "Bo"})).value();
    const auto sent = requestsTo("/meetings/m1");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, R"({"name":"Standup","participants":[]})");
    EXPECT_EQ(sent[1].body, R"({"name":"Standup","purpose":"Plan","participants":["Ada","Bo"]})");
}

} // namespace
} // namespace nuvlo::testing
