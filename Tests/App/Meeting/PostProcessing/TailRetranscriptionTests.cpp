#include <gtest/gtest.h>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "TranscriptImprovementTest.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;
using testing::StartedTask;

class TailRetranscriptionTests : public testing::TranscriptImprovementTest {
protected:
    // A stopped recording of `seconds` with both sources' meetings.
    void recorded(runtime::Duration seconds)
    {
        auto& recorder = model();
        recorder.microphoneMeetingId.set("mic-1");
        recorder.systemAudioMeetingId.set("sys-1");
        recorder.postProcessingModel.set("whisper-small");
        recorder.recordingStartTime = runtime::WallTime{};
        recorder.recordingClock().start();
        env.fastForwardBy(seconds);
        recorder.recordingClock().stop();
    }
    bool runTail()
    {
        StartedTask<bool> tail(model().postProcessing().performOnStopTailRetranscription());
        while (!tail.done())
            env.fastForwardBy(500ms);
        return tail.value();
    }
};

TEST_F(TailRetranscriptionTests, EachSourcesTailFromItsCheckpointIsImprovedThenMarkedComplete)
{
    recorded(95500ms);
    model().postProcessing().lastRetranscribeCheckpointByMeeting = {{"mic-1", 80}};
    followTexts();
    EXPECT_TRUE(runTail());
    EXPECT_EQ(improvement.windows(), (std::vector<Window>{{"mic-1", 80, 95.5}, {"sys-1", 0, 95.5}}));
    EXPECT_EQ(improvement.completions(), (std::vector<std::string>{"mic-1", "sys-1"}));
    EXPECT_EQ(postProcessingTexts,
              (std::vector<std::string>{"Finishing transcript improvement...", "Transcript tools complete for all sources"}));
    EXPECT_FALSE(model().isPostProcessing.get());
    EXPECT_EQ(model().postProcessing().lastRetranscribeCheckpointByMeeting.at("mic-1"), 80);
    const auto request = requestsTo("/meetings/mic-1/retranscribe-window").at(0);
    EXPECT_EQ(json::parse(request.body), json::parse(R"({"model":"whisper-small","start_seconds":80,"end_seconds":95.5,"live":true})"));
    EXPECT_EQ(request.headers.get("X-Nuvlo-Token"), hostToken);
}

TEST_F(TailRetranscriptionTests, AFailedTailOrCompletionLeavesTheMeetingIncomplete)
{
    improvement.answerWindows([](const Window& window) {
        return window.meetingId == "mic-1" ? ScriptedAnswer::json(500, "{}") : Peer::segmentOver(window);
    });
    backend->script("POST", "/meetings/sys-1/complete-windowed-retranscription", {ScriptedAnswer::json(404, "{}")});
    recorded(1200s);
    model().postProcessing().lastRetranscribeCheckpointByMeeting = {{"mic-1", 1300}, {"sys-1", 1200}};
    followTexts();
    EXPECT_FALSE(runTail());
    // The microphone's checkpoint lies beyond the end: no window, the completion alone; so too
    // for the system audio's at the end.
    EXPECT_TRUE(improvement.windows().empty());
    EXPECT_EQ(improvement.completions(), (std::vector<std::string>{"mic-1", "sys-1"}));
    EXPECT_EQ(postProcessingTexts.back(), "Transcript improvement did not complete for all sources");
    EXPECT_EQ(loggedWith(DevLogLevel::error),
              std::vector<std::string>{"[ERROR] Could not mark completed iterative retranscription for sys-1 (HTTP 404)"});

    model().postProcessing().lastRetranscribeCheckpointByMeeting = {{"mic-1", 600}};
    EXPECT_FALSE(runTail());
    EXPECT_EQ(improvement.windows().at(0), (Window{"mic-1", 600, 1200}));
    // No completion for the failed microphone tail.
    EXPECT_EQ(improvement.completions(), (std::vector<std::string>{"mic-1", "sys-1", "sys-1"}));
}

TEST_F(TailRetranscriptionTests, WithoutAModelItWaitsFiveTimesTwoSecondsThenSkips)
{
    recorded(30s);
    model().postProcessingModel.set("");
    followTexts();
    const auto before = runtime::Runtime::current().clock().now();
    EXPECT_FALSE(runTail());
    EXPECT_GE(runtime::Runtime::current().clock().now() - before, 10s);
    const auto infos = loggedWith(DevLogLevel::info);
    ASSERT_EQ(infos.size(), 5u);
    EXPECT_EQ(infos[4], "[INFO] No post-processing model available yet at recording stop; retrying (5/5)");
    EXPECT_EQ(postProcessingTexts, std::vector<std::string>{"Transcript improvement skipped - no local model available"});
    EXPECT_TRUE(improvement.windows().empty());
    EXPECT_TRUE(improvement.completions().empty());
    EXPECT_FALSE(model().isPostProcessing.get());

    // A model that comes during the waits is used.
    StartedTask<bool> tail(model().postProcessing().performOnStopTailRetranscription());
    env.fastForwardBy(3s);
    model().postProcessingModel.set("whisper-small");
    while (!tail.done())
        env.fastForwardBy(500ms);
    EXPECT_TRUE(tail.value());
    EXPECT_EQ(loggedWith(DevLogLevel::info).size(), 7u);
}

TEST_F(TailRetranscriptionTests, ATailWaitingForAModelImprovesTheStoppedRecordingWhateverIsOpenedMeanwhile)
{
    backend->script("GET", "/meetings/C",
                    {ScriptedAnswer::json(200, R"({"metadata":{"id":"C","name":"C","participants":[],"start_time":"2024-05-01T10:00:00Z",)"
                                               R"("is_post_processed":true},"transcript":{"meeting_id":"C","segments":[)"
                                               R"({"start":1,"end":2,"text":"C words."}]}})")});
    backend->script("GET", "/meetings/C/analyses", {ScriptedAnswer::json(200, "[]")});
    recorded(30s);
    model().postProcessingModel.set("");
    StartedTask<bool> tail(model().postProcessing().performOnStopTailRetranscription());
    env.fastForwardBy(3s);
    StartedTask<void> open(model().selectMeeting("C"));
    while (!open.done())
        env.fastForwardBy(500ms);
    model().postProcessingModel.set("whisper-small");
    while (!tail.done())
        env.fastForwardBy(500ms);
    EXPECT_TRUE(tail.value());
    EXPECT_EQ(improvement.windows(), (std::vector<Window>{{"mic-1", 0, 30}, {"sys-1", 0, 30}}));
    EXPECT_EQ(improvement.completions(), (std::vector<std::string>{"mic-1", "sys-1"}));
    ASSERT_EQ(model().transcriptionLines.get().size(), 1u);
    EXPECT_EQ(model().transcriptionLines.get()[0].text, "C words.");
}

TEST_F(TailRetranscriptionTests, TheDeferredPassSplicesOnlyWhileItsMeetingIsShown)
{
    improvement.answerWindows([](const Window& window) {
        auto answer = Peer::segmentOver(window);
        answer.delay = 2s;
        return answer;
    });
    auto& recorder = model();
    recorder.postProcessingModel.set("whisper-small");
    recorder.microphoneTranscript.set({});
    recorder.systemAudioTranscript.set({});
    recorder.meetings.set({meetingOfTwoSources("group", "past-mic", "2026-12-18T10:00:00.000Z", "past-sys", "2026-12-18T10:00:02Z")});

    // A group member's lines at its shift on the group's timeline.
    recorder.selectedMeetingId.set("group");
    StartedTask<bool> shown(recorder.postProcessing().attemptDeferredTailRetranscription("past-sys", AudioSource::systemAudio, 10));
    while (!shown.done())
        env.fastForwardBy(500ms);
    EXPECT_TRUE(shown.value());
    EXPECT_EQ(ids(recorder.systemAudioTranscript.get()), std::vector<std::string>{"post-SystemAudio-2000-12000-speaker0"});
    EXPECT_EQ(loggedWith(DevLogLevel::info),
              (std::vector<std::string>{"[INFO] Resuming incomplete transcript improvement for System Audio meeting past-sys on reopen",
                                        "[INFO] Completed deferred transcript improvement for System Audio meeting past-sys"}));

    // The user opened another meeting while the answer was on its way.
    recorder.selectedMeetingId.set("past-mic");
    StartedTask<bool> moved(recorder.postProcessing().attemptDeferredTailRetranscription("past-mic", AudioSource::microphone, 10));
    env.fastForwardBy(1s);
    recorder.selectedMeetingId.set("elsewhere");
    while (!moved.done())
        env.fastForwardBy(500ms);
    EXPECT_TRUE(moved.value());
    EXPECT_TRUE(recorder.microphoneTranscript.get().empty());
    EXPECT_EQ(improvement.completions(), (std::vector<std::string>{"past-sys", "past-mic"}));

    StartedTask<bool> empty(recorder.postProcessing().attemptDeferredTailRetranscription("past-mic", AudioSource::microphone, 0));
    env.settle();
    EXPECT_FALSE(empty.value());
    EXPECT_EQ(improvement.windows().size(), 2u);
}

TEST_F(TailRetranscriptionTests, AWindowOfAnIdThatIsNoPathSegmentAsksNothing)
{
    model().postProcessingModel.set("whisper-small");
    followTexts();
    for (const char* id : {"", ".", ".."}) {
        StartedTask<bool> window(model().postProcessing().retranscribeWindow(id, AudioSource::microphone, 0, 10));
        StartedTask<bool> mark(model().postProcessing().markWindowedRetranscriptionComplete(id));
        env.settle();
        EXPECT_FALSE(window.value());
        EXPECT_FALSE(mark.value());
    }
    StartedTask<bool> encoded(model().postProcessing().retranscribeWindow("a/b", AudioSource::microphone, 0, 10));
    while (!encoded.done())
        env.fastForwardBy(500ms);
    EXPECT_TRUE(encoded.value());
    EXPECT_EQ(backend->requests().back().target, "/meetings/a%2Fb/retranscribe-window");
    EXPECT_EQ(statusTexts.front(), "Improving Microphone transcript...");
    EXPECT_TRUE(loggedWith(DevLogLevel::error).empty());
}

} // namespace
} // namespace nuvlo::meeting
