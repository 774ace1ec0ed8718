#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Models/AnalysisMetadataEntry.h"
#include "Models/BackendMeetingTranscript.h"
#include "Models/MeetingListItem.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

using Speaker = BackendTranscriptSegment::SpeakerValue;

constexpr std::string_view kMinimalMeeting =
    R"({"id":"m1","name":"Stand-up","participants":[],"start_time":"2024-05-06T09:00:00Z","is_post_processed":false})";

constexpr std::string_view kFullMeeting =
    R"({"id":"m1","name":"Stand-up","purpose":"Plan","participants":["Ann","Bo"],"start_time":"2024-05-06T09:00:00Z",)"
    R"("end_time":"2024-05-06T09:15:00Z","duration_seconds":900.5,"audio_path":"/a.wav","transcript_path":"/t.json",)"
    R"("is_post_processed":true,"analysis_summary":{"count":2,"latest_filename":"a2.json",)"
    R"("latest_timestamp":"2024-05-06T10:00:00","pending_action_count":1},"session_id":"s1","audio_source":"mic",)"
    R"("members":[{"id":"p1","source":"mic","is_post_processed":true,"start_time":"2024-05-06T09:00:00Z",)"
    R"("duration_seconds":450,"timeline_offset_seconds":0,"recording_part_index":0},{"id":"p2","is_post_processed":false}]})";

TEST(MeetingRecords, RoundTripsKeepKeysAndWriteNoNulls)
{
    const std::vector<std::pair<std::function<std::string()>, std::string>> cases = {
        {[] { return roundTrip<MeetingListItem>(kFullMeeting); }, std::string(kFullMeeting)},
        {[] {
             return roundTrip<MeetingListItem>(replaced(kMinimalMeeting, "{", R"({"members":null,"analysis_summary":null,)"
                                                                              R"("duration_seconds":null,"colour":"red",)"));
         },
         std::string(kMinimalMeeting)},
        {[] {
             return roundTrip<AnalysisMetadataEntry>(
                 R"({"timestamp":"t","filename":"a.json","modes":["summary"],"model_used":"m","size":3})");
         },
         R"({"timestamp":"t","filename":"a.json","modes":["summary"],"model_used":"m"})"},
        {[] {
             return roundTrip<BackendMeetingTranscript>(
                 R"({"meeting_id":"m1","segments":[{"start":0,"end":1.5,"text":"Hi","speaker":0,"is_interim":false},)"
                 R"({"start":1.5,"end":2,"text":"Yes","speaker":"Ann"},{"start":2,"end":3,"text":"","speaker":null}]})");
         },
         R"({"meeting_id":"m1","segments":[{"start":0,"end":1.5,"text":"Hi","speaker":0,"is_interim":false},)"
         R"({"start":1.5,"end":2,"text":"Yes","speaker":"Ann"},{"start":2,"end":3,"text":""}]})"},
    };
    for (const auto& [run, expected] : cases)
        EXPECT_EQ(run(), expected);

    auto minimal = json::decodeJSON<MeetingListItem>(kMinimalMeeting);
    EXPECT_FALSE(minimal.members || minimal.analysisSummary || minimal.durationSeconds || minimal.purpose);
    auto segment = json::decodeJSON<BackendTranscriptSegment>(R"({"start":0,"end":1,"text":"x"})");
    EXPECT_EQ(segment.isInterim, std::nullopt);
}

TEST(MeetingRecords, BadEntriesFailTheWholeListOrTranscript)
{
    struct Case {
        RecordDecoder decoder;
        std::string body;
        std::string path;
    };
    const std::vector<Case> cases = {
        {RecordDecoder::of<MeetingListItem>(), replaced(kMinimalMeeting, R"("participants":[],)"), "participants"},
        {RecordDecoder::of<MeetingListItem>(), replaced(kMinimalMeeting, R"("is_post_processed":false)", R"("is_post_processed":null)"),
         "is_post_processed"},
        {RecordDecoder::of<MeetingListItem>(), replaced(kFullMeeting, R"("duration_seconds":900.5)", R"("duration_seconds":"15m")"),
         "duration_seconds"},
        {RecordDecoder::of<MeetingListItem>(), replaced(kFullMeeting, R"("count":2,)"), "analysis_summary.count"},
        {RecordDecoder::of<std::vector<MeetingListItem>>(),
         "[" + std::string(kFullMeeting) + "," + replaced(kFullMeeting, R"("recording_part_index":0)", R"("recording_part_index":0.5)") + "]",
         "[1].members[0].recording_part_index"},
        {RecordDecoder::of<AnalysisMetadataEntry>(), R"({"timestamp":"t","filename":"a","modes":"summary","model_used":"m"})",
         "modes"},
        {RecordDecoder::of<BackendMeetingTranscript>(),
         R"({"meeting_id":"m1","segments":[{"start":0,"end":1,"text":"a"},{"start":1,"end":2,"text":"b","speaker":2.5}]})",
         "segments[1].speaker"},
        {RecordDecoder::of<BackendTranscriptSegment>(), R"({"start":0,"text":"a"})", "end"},
        {RecordDecoder::of<BackendTranscriptSegment>(), R"({"start":0,"end":1,"text":"a","is_interim":"no"})", "is_interim"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failurePath(c.decoder, c.body), c.path) << c.body;
}

TEST(MeetingRecords, SpeakersAreNumbersOrLabels)
{
    EXPECT_EQ(json::decodeJSON<Speaker>("2"), (Speaker{std::int64_t{2}}));
    EXPECT_EQ(json::decodeJSON<Speaker>(R"("2")"), (Speaker{std::string("2")}));
    for (const char* body : {"2.5", "true", "[1]", "{}"}) {
        try {
            json::decodeJSON<Speaker>(body);
            ADD_FAILURE() << body << " decoded";
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::typeMismatch) << body;
            EXPECT_EQ(error.description(), "Expected String or Int for speaker") << body;
        }
    }

    const std::vector<std::pair<Speaker, std::optional<std::string>>> texts = {
        {{std::int64_t{2}}, "Speaker 3"},
        {{std::int64_t{0}}, "Speaker 1"},
        {{std::int64_t{-1}}, std::nullopt},
        {{std::numeric_limits<std::int64_t>::max()}, "Speaker 9223372036854775808"},
        {{std::string("2")}, "2"},
        {{std::string()}, ""},
    };
    for (const auto& [speaker, text] : texts)
        EXPECT_EQ(speaker.stringValue(), text) << json::encodeJSON(speaker);
}

TEST(MeetingRecords, ShortDurationsCountSecondsThenWholeMinutes)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::optional<double>, std::string>> cases = {
        {std::nullopt, "—"}, {0.0, "0s"}, {59.9, "59s"}, {60.0, "1m"}, {119.0, "1m"}, {3600.0, "60m"},
        {7200.0, "120m"}, {-5.5, "-5s"}, {std::nan(""), "—"}, {infinity, "153722867280912930m"},
        {-infinity, "-9223372036854775808s"},
    };
    for (const auto& [duration, text] : cases) {
        MeetingListItem item;
        item.durationSeconds = duration;
        EXPECT_EQ(item.shortFormattedDuration(), text) << duration.value_or(-1);
    }
}

} // namespace
} // namespace nuvlo::testing
