// Opening past meetings: single and grouped, failures, stale answers, speakers; saving their
// metadata; resuming one as its next part.
#include <limits>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "App/Meeting/Transcript/PastMeetingMembers.h"
#include "MeetingHistoryTest.h"
#include "Platform/JSON/Coding.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using meeting::AudioSource;

class PastMeetingOpeningTests : public MeetingHistoryTest {
protected:
    static constexpr const char* segmentAt0 = R"([{"start":1,"end":2,"text":"Hello there.","speaker":0}])";

    void listOneRow(const std::string& row)
    {
        backend->script("GET", "/meetings", {ScriptedAnswer::json(200, "[" + row + "]")});
        complete(model().loadMeetingHistory());
    }
};

TEST_F(PastMeetingOpeningTests, AGroupOfThreeOpensOnOneTimelineWithTheLaterMicrophoneAndTheSystemMember)
{
    listOneRow(meetingRow("g", R"(,"session_id":"s1","members":[)"
                               R"({"id":"a","source":"microphone","is_post_processed":true,"start_time":"2024-05-01T10:00:00Z","recording_part_index":0},)"
                               R"({"id":"b","source":"SystemAudio","is_post_processed":true,"start_time":"2024-05-01T10:00:02.500Z","recording_part_index":0},)"
                               R"({"id":"c","source":"Microphone","is_post_processed":true,"recording_part_index":1}])"));
    scriptMeeting("a", R"(,"audio_path":"/a.wav")", R"([{"start":0,"end":1,"text":"mic one"}])");
    scriptMeeting("b", "", R"([{"start":0,"end":1,"text":"system one"}])");
    scriptMeeting("c", "", R"([{"start":10,"end":11,"text":"mic two"}])");
    backend->script("GET", "/meetings/g/analyses", {ScriptedAnswer::json(200, "[]")});
    complete(model().selectMeeting("g"));

    EXPECT_EQ(model().microphoneMeetingId.get(), "c");
    EXPECT_EQ(model().systemAudioMeetingId.get(), "b");
    EXPECT_TRUE(model().hasRecordedAudio.get());
    EXPECT_EQ(model().meetingName.get(), "Meeting g");
    std::vector<std::pair<std::string, double>> shown;
    for (const auto& line : model().transcriptionLines.get())
        shown.emplace_back(line.text, line.timelineStartSeconds.value_or(-1));
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, double>>{{"mic one", 0}, {"system one", 2.5}, {"mic two", 10}}));
    EXPECT_TRUE(requestsTo("/meetings/g").empty());
    EXPECT_EQ(requestsTo("/meetings/g/analyses").size(), 1u);
}

TEST_F(PastMeetingOpeningTests, AMemberThatFailsEndsTheOpenWithoutFetchingTheRest)
{
    listOneRow(meetingRow("g", R"(,"members":[{"id":"a","is_post_processed":true},{"id":"b","is_post_processed":true}])"));
    backend->script("GET", "/meetings/a", {ScriptedAnswer::json(500, "{}")});
    scriptMeeting("b", "", "[]");
    complete(model().selectMeeting("g"));
    EXPECT_EQ(model().statusMessage.get(), "Failed to load meeting");
    EXPECT_EQ(model().selectedMeetingId.get(), std::nullopt);
    EXPECT_FALSE(model().isViewingPastMeeting.get());
    EXPECT_FALSE(model().isLoadingAnalysisHistory.get());
    EXPECT_TRUE(requestsTo("/meetings/b").empty());
}

TEST_F(PastMeetingOpeningTests, SelectingBWhileALoadsIgnoresTheAnswerForA)
{
    backend->script("GET", "/meetings/a",
                    {ScriptedAnswer::json(200, R"({"metadata":)" + meetingRow("a") + "}").after(1s)});
    scriptMeeting("b", "", segmentAt0);
    backend->script("GET", "/meetings/{id}/analyses", {ScriptedAnswer::json(200, "[]")});
    StartedTask<void> first(model().selectMeeting("a"));
    waitFor([&] { return requestsTo("/meetings/a").size() == 1; });
    complete(model().selectMeeting("b"));
    env.fastForwardBy(1s);
    waitFor([&] { return first.done(); });
    EXPECT_EQ(model().meetingName.get(), "Meeting b");
    EXPECT_EQ(model().microphoneMeetingId.get(), "b");
    EXPECT_TRUE(requestsTo("/meetings/a/analyses").empty());
}

TEST_F(PastMeetingOpeningTests, NumericSpeakersCountFromOne)
{
    const BackendMeetingTranscript transcript = json::decodeJSON<BackendMeetingTranscript>(
        R"({"meeting_id":"m","segments":[{"start":1,"end":2.5,"text":"Hi.","speaker":0},{"start":3,"end":4,"text":"Yes.","speaker":-1}]})");
    const auto lines = meeting::PastMeetingMembers::lines(transcript, AudioSource::microphone, 60, true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].speakerID, "Speaker 1");
    EXPECT_EQ(lines[0].start, "61.00");
    EXPECT_EQ(lines[0].timelineEndSeconds, 62.5);
    EXPECT_EQ(lines[1].speakerID, std::nullopt);
}

TEST_F(PastMeetingOpeningTests, EditsWithinTheSaveDelayGiveOnePutWithTheLastValuesThenAReload)
{
    scriptMeeting("m", "", segmentAt0);
    backend->script("GET", "/meetings/m/analyses", {ScriptedAnswer::json(200, "[]")});
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, "[]")});
    backend->script("PUT", "/meetings/m", {ScriptedAnswer::json(200, "{}")});
    complete(model().selectMeeting("m"));
    EXPECT_EQ(model().transcriptionLines.get().at(0).speakerID, "Speaker 1");
    const auto listsBefore = requestsTo("/meetings").size();
    for (const char* name : {"Plan", "Planning", " Planning day "}) {
        model().meetingName.set(name);
        model().meetingPurpose.set("  ");
        model().meetingParticipants.set(" Ada , ,Bo,, ");
        model().scheduleMeetingMetadataSave();
        env.fastForwardBy(500ms);
        env.runUntilIdle();
    }
    EXPECT_TRUE(requestsTo("/meetings/m").size() == 1u);
    env.fastForwardBy(250ms);
    waitFor([&] { return requestsTo("/meetings").size() > listsBefore; });
    std::vector<RecordedRequest> puts;
    for (const auto& request : requestsTo("/meetings/m"))
        if (request.method == "PUT")
            puts.push_back(request);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(boost::json::parse(puts[0].body), boost::json::parse(R"({"name":"Planning day","participants":["Ada","Bo"]})"));
}

TEST_F(PastMeetingOpeningTests, ResumingAGroupStartsItsNextPartAfterWhatWasRecorded)
{
    listOneRow(meetingRow("g", R"(,"session_id":"s1","duration_seconds":30,"members":[)"
                               R"({"id":"a","is_post_processed":true,"recording_part_index":0,"timeline_offset_seconds":0,"duration_seconds":20},)"
                               R"({"id":"b","is_post_processed":true,"recording_part_index":2,"timeline_offset_seconds":20,"duration_seconds":22.5}])"));
    model().selectedMeetingId.set("g");
    model().isViewingPastMeeting.set(true);
    complete(model().resumeSelectedMeeting());
    ASSERT_TRUE(model().isRecording.get()) << model().statusMessage.get();
    const auto items = queryItems(backend->sockets().at(0).upgrade.target);
    const auto item = [&](const std::string& key) {
        for (const auto& [name, value] : items)
            if (name == key)
                return value;
        return std::string("(none)");
    };
    EXPECT_EQ(item("recording_mode"), "resume");
    EXPECT_EQ(item("timeline_offset_seconds"), "42.5");
    EXPECT_EQ(item("recording_part_index"), "3");
    EXPECT_EQ(item("resumed_from_meeting_id"), "g");
    EXPECT_EQ(item("session_id"), "s1");
}

// A part index is read with its range, 0 to the largest the live socket carries: a meeting whose
// parts end there, or whose member holds an index outside it, has no next part, so its resume is
// refused and nothing connects; one part short of the end still resumes as the last part.
TEST_F(PastMeetingOpeningTests, AResumeAfterTheLargestPartIndexIsRefusedAndSendsNothing)
{
    const auto members = [](const std::string& last) {
        return R"(,"session_id":"s1","members":[{"id":"a","is_post_processed":true,"recording_part_index":0},)"
               R"({"id":"b","is_post_processed":true,"recording_part_index":)" + last + "}]";
    };
    for (const char* last : {"2147483647", "9223372036854775807", "2147483648", "-1"}) {
        SCOPED_TRACE(last);
        listOneRow(meetingRow("g", members(last)));
        model().selectedMeetingId.set("g");
        model().isViewingPastMeeting.set(true);
        complete(model().resumeSelectedMeeting());
        EXPECT_FALSE(model().isRecording.get());
        EXPECT_EQ(model().selectedMeetingId.get(), "g");
        EXPECT_TRUE(backend->sockets().empty());
    }
    listOneRow(meetingRow("g", members("2147483646")));
    complete(model().resumeSelectedMeeting());
    ASSERT_TRUE(model().isRecording.get()) << model().statusMessage.get();
    bool sent = false;
    for (const auto& [name, value] : queryItems(backend->sockets().at(0).upgrade.target))
        sent = sent || (name == "recording_part_index" && value == "2147483647");
    EXPECT_TRUE(sent);
}

// A member's part index outside that range is read as a member's without one, in part 0.
TEST_F(PastMeetingOpeningTests, AMembersPartIndexOutsideItsRangeReadsAsPartZero)
{
    for (const auto& [stored, part] : std::vector<std::pair<std::optional<std::int64_t>, int>>{
             {std::nullopt, 0}, {0, 0}, {7, 7}, {2147483647, 2147483647}, {2147483648, 0},
             {std::numeric_limits<std::int64_t>::max(), 0}, {-1, 0}, {std::numeric_limits<std::int64_t>::min(), 0}}) {
        MeetingMember member{"m", {}, true, {}, {}, {}, stored};
        EXPECT_EQ(meeting::PastMeetingMembers::input(member, std::nullopt).recordingPartIndex, part) << stored.value_or(-7);
    }
}

TEST_F(PastMeetingOpeningTests, TheResumeOffsetTakesTheLatestOfLinesMembersAndTheEntry)
{
    struct Case {
        const char* name;
        std::optional<double> lastLineEnd;
        bool withEntry;
        double expected;
    };
    MeetingListItem entry;
    entry.durationSeconds = 600;
    entry.members = std::vector<MeetingMember>{{"a", {}, true, {}, 300.0, 0.0, 0}, {"b", {}, true, {}, 240.0, 300.0, 1}};
    for (const auto& c : {Case{"the entry's duration", 598.5, true, 600}, Case{"the last line", 700, true, 700},
                          Case{"nothing known", std::nullopt, false, 0}}) {
        meeting::TranscriptionLine line;
        line.timelineEndSeconds = c.lastLineEnd;
        model().transcriptionLines.set({line});
        EXPECT_EQ(model().computeResumeTimelineOffset(c.withEntry ? &entry : nullptr), c.expected) << c.name;
    }
}

TEST_F(PastMeetingOpeningTests, DeletingTheMeetingOnScreenStartsANewOneAndAnotherOnlyReloads)
{
    backend->script("DELETE", "/meetings/{id}", {ScriptedAnswer::json(200, "{}")});
    backend->script("DELETE", "/meetings/gone", {ScriptedAnswer::json(404, "{}")});
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, "[]")});
    model().selectedMeetingId.set("shown");
    model().isViewingPastMeeting.set(true);
    model().meetingName.set("Old");
    model().isAnalyzing.set(true);
    model().analysisMessage.set("Summarising");
    model().selectedAnalysisModes.set({AnalysisMode::summary});

    complete(model().deleteMeeting("gone"));
    complete(model().deleteMeeting("other"));
    EXPECT_EQ(model().selectedMeetingId.get(), "shown");
    EXPECT_EQ(requestsTo("/meetings").size(), 1u);

    complete(model().deleteMeeting("shown"));
    EXPECT_EQ(model().selectedMeetingId.get(), std::nullopt);
    EXPECT_FALSE(model().isViewingPastMeeting.get());
    EXPECT_EQ(model().meetingName.get(), meeting::LiveTranscriptionViewModel::defaultMeetingName());
    EXPECT_EQ(model().statusMessage.get(), "Ready to start transcription");
    // A running analysis keeps its display; the modes for the next run go.
    EXPECT_EQ(model().analysisMessage.get(), "Summarising");
    EXPECT_TRUE(model().selectedAnalysisModes.get().empty());
    EXPECT_EQ(requestsTo("/meetings").size(), 3u);
}

TEST_F(PastMeetingOpeningTests, AFinishedSessionIsViewedAsTheGroupRowOfItsSession)
{
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, "[" + meetingRow("other") + "," + meetingRow("g", R"(,"session_id":"s1")") + "]")});
    model().autoViewJustFinishedSession();
    EXPECT_EQ(model().selectedMeetingId.get(), std::nullopt);

    model().microphoneMeetingId.set("a");
    model().hasRecordedAudio.set(true);
    model().sessionId = "s1";
    model().autoViewJustFinishedSession();
    EXPECT_EQ(model().selectedMeetingId.get(), "a");
    EXPECT_TRUE(model().isViewingPastMeeting.get());
    waitFor([&] { return model().selectedMeetingId.get() == "g"; });
}

} // namespace
} // namespace nuvlo::testing
