// The transcript, history and stored-analysis rows of the meeting pages: their display texts and
// their JSON form.
#include <cmath>
#include <limits>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "App/Meeting/Bridge/MeetingHistoryDTOBuilder.h"
#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"
#include "Platform/JSON/Coding.h"
#include "Support/DateFormattingUtils.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingHistoryDTOBuilder;
using meeting::TranscriptLineDTOBuilder;

boost::json::object encodedObject(const auto& record)
{
    return boost::json::parse(json::encodeJSON(record)).as_object();
}

TEST(MeetingBridgeTranscriptLines, DisplayStartsRoundHalvesAwayFromZeroAndNeverGoNegative)
{
    struct Case {
        std::optional<double> timelineStart;
        std::optional<std::string> startText;
        std::optional<std::string> shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& c : {Case{59.5, {}, "1:00"}, Case{3599.4, {}, "59:59"}, Case{3599.5, {}, "1:00:00"},
                          Case{7322, {}, "2:02:02"}, Case{-3, {}, "0:00"}, Case{5, "9.0", "0:05"},
                          Case{{}, "12.00", "12.00"}, Case{{}, {}, {}}, Case{nan, "4.5", "4.5"},
                          Case{std::numeric_limits<double>::infinity(), {}, {}}}) {
        meeting::TranscriptionLine line;
        line.timelineStartSeconds = c.timelineStart;
        line.start = c.startText;
        EXPECT_EQ(TranscriptLineDTOBuilder::line(line).displayStart, c.shown) << c.timelineStart.value_or(-1);
    }
}

TEST(MeetingBridgeTranscriptLines, ALineIsWrittenWithItsOptionalKeysLeftOutAndReadsBack)
{
    meeting::TranscriptionLine spoken{"L1", "Hello", "S1", true, "1.0", "2.0", 0.5, 61, 62.5,
                                      meeting::AudioSource::systemAudio, true};
    meeting::TranscriptionLine bare;
    bare.id = "L2";
    bare.timelineEndSeconds = std::nan("");
    const auto lines = TranscriptLineDTOBuilder::build({spoken, bare});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(encodedObject(lines[0]),
              boost::json::parse(R"({"id":"L1","text":"Hello","speakerId":"S1","isInterim":true,"displayStart":"1:01",)"
                                 R"("timelineStartSeconds":61,"timelineEndSeconds":62.5,"source":"SystemAudio",)"
                                 R"("lineComplete":true})"));
    EXPECT_EQ(encodedObject(lines[1]),
              boost::json::parse(R"({"id":"L2","text":"","isInterim":false,"lineComplete":false})"))
        << "a non-finite end is left out rather than failing the event";
    EXPECT_EQ(json::decodeJSON<meeting::TranscriptLineDTO>(json::encodeJSON(lines[0])), lines[0]);
    EXPECT_EQ(lines[0].source, "SystemAudio");
}

class MeetingBridgeHistoryRows : public RuntimeTest {};

TEST_F(MeetingBridgeHistoryRows, ARowCopiesTheEntryAndAddsItsDisplayTexts)
{
    MeetingMember member;
    member.id = "m1";
    member.timelineOffsetSeconds = 0;
    member.recordingPartIndex = 1;
    MeetingListItem entry;
    entry.id = "m1";
    entry.name = "Standup";
    entry.participants = {"Ann"};
    entry.startTime = "2024-05-06T15:04:05Z";
    entry.durationSeconds = 59.9;
    entry.audioPath = "/a.wav";
    entry.transcriptPath = "/t.json";
    entry.isPostProcessed = true;
    entry.analysisSummary = AnalysisSummary{2, "b.json", "2024-05-06T16:00:00Z", std::nullopt};
    entry.members = std::vector<MeetingMember>{member};
    const auto row = MeetingHistoryDTOBuilder::row(entry, DateDisplayStyle::absolute);
    const auto encoded = encodedObject(row);
    EXPECT_FALSE(encoded.contains("audioPath"));
    EXPECT_FALSE(encoded.contains("transcriptPath"));
    EXPECT_FALSE(encoded.contains("purpose"));
    EXPECT_EQ(row.formattedDate, DateFormattingUtils::formatTimestamp(entry.startTime, DateDisplayStyle::absolute));
    EXPECT_EQ(row.shortFormattedDuration, "59s");
    EXPECT_EQ(row.relativeDateString, entry.relativeDateString());
    EXPECT_EQ(encoded.at("analysisSummary"),
              boost::json::parse(R"({"count":2,"latestFilename":"b.json","latestTimestamp":"2024-05-06T16:00:00Z"})"));
    EXPECT_EQ(encoded.at("members"),
              boost::json::parse(R"([{"id":"m1","isPostProcessed":false,"timelineOffsetSeconds":0,"recordingPartIndex":1}])"));
    EXPECT_EQ(json::decodeJSON<meeting::MeetingListItemDTO>(json::encodeJSON(row)), row);
}

TEST_F(MeetingBridgeHistoryRows, MissingMembersAndDurationsAreLeftOutButAnEmptyListStays)
{
    MeetingListItem entry;
    entry.id = "m2";
    entry.startTime = "not a date";
    entry.durationSeconds = std::nan("");
    auto row = encodedObject(MeetingHistoryDTOBuilder::row(entry, DateDisplayStyle::relative));
    EXPECT_FALSE(row.contains("members"));
    EXPECT_FALSE(row.contains("durationSeconds"));
    EXPECT_EQ(row.at("participants"), boost::json::array());
    EXPECT_EQ(row.at("formattedDate").as_string(), "not a date");
    entry.members.emplace();
    entry.durationSeconds.reset();
    row = encodedObject(MeetingHistoryDTOBuilder::row(entry, DateDisplayStyle::relative));
    EXPECT_EQ(row.at("members"), boost::json::array());
    EXPECT_EQ(row.at("shortFormattedDuration").as_string(), "—");
    EXPECT_TRUE(MeetingHistoryDTOBuilder::history({}).empty());
}

TEST_F(MeetingBridgeHistoryRows, StoredAnalysisTimesWithoutZoneAreReadAsUTC)
{
    struct Case {
        const char* timestamp;
        const char* normalized;
    };
    for (const auto& c : {Case{"2024-05-01T10:00:00", "2024-05-01T10:00:00Z"},
                          Case{"2024-05-01T10:00:00Z", "2024-05-01T10:00:00Z"},
                          Case{"2024-05-01T10:00:00+02:00", "2024-05-01T10:00:00+02:00"},
                          Case{"2024-05-01T10:00:00+0200", "2024-05-01T10:00:00+0200"},
                          Case{"2024-05-01T10:00:00-0230x", "2024-05-01T10:00:00-0230xZ"}, Case{"", "Z"}}) {
        EXPECT_EQ(MeetingHistoryDTOBuilder::normalizedTimestamp(c.timestamp), c.normalized) << c.timestamp;
        const auto row = MeetingHistoryDTOBuilder::analysisRow({c.timestamp, "a.json", {}, "m"}, DateDisplayStyle::absolute);
        EXPECT_EQ(row.timestamp, c.timestamp);
        EXPECT_EQ(row.formattedDate, DateFormattingUtils::formatTimestamp(c.normalized, DateDisplayStyle::absolute));
    }
}

TEST_F(MeetingBridgeHistoryRows, ModesAndModelNamesAreShortenedForDisplay)
{
    EXPECT_EQ(MeetingHistoryDTOBuilder::modesDisplay({"summary", "questions_answers", "risk_review"}),
              "Summary, Q&A, Risk_review");
    EXPECT_EQ(MeetingHistoryDTOBuilder::modesDisplay({"action_items", "decisions", "sentiment_analysis",
                                                      "custom_analysis", "deep DIVE", "été"}),
              "Action Items, Decisions, Sentiment, Custom, Deep Dive, Été");
    EXPECT_EQ(MeetingHistoryDTOBuilder::modesDisplay({}), "");
    struct Case {
        const char* model;
        const char* shortName;
    };
    for (const auto& c : {Case{"vendor-family-7b-chat", "7b-chat"}, Case{"qwen", "qwen"}, Case{"gpt-4", "gpt-4"},
                          Case{"-x", "-x"}, Case{"a--b", "-b"}, Case{"", ""}})
        EXPECT_EQ(MeetingHistoryDTOBuilder::shortModelName(c.model), c.shortName) << c.model;
}

} // namespace
} // namespace nuvlo::testing
