#include <gtest/gtest.h>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/PostProcessing/RetranscriptionModelPreload.h"
#include "TranscriptImprovementTest.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;
using testing::StartedTask;

class WindowedRetranscriptionTests : public testing::TranscriptImprovementTest {
protected:
    // A recording whose cadence runs with windows of `window` seconds; system audio has a meeting too.
    void recordWithWindow(int window)
    {
        backend->seedSettings("/settings/transcription",
                              R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                              R"("selected_model":"whisper-small","auto_retranscribe_during_recording":true,)"
                              R"("retranscribe_window_seconds":)"
                                  + std::to_string(window) + "}");
        startRecording();
        model().systemAudioMeetingId.set("system-1");
        microphoneId = *model().microphoneMeetingId.get();
    }
    std::string microphoneId;
};

TEST_F(WindowedRetranscriptionTests, EachSourcesWindowIsImprovedAtTheCadenceAndItsStatusClearsTwoSecondsLater)
{
    improvement.answerWindows([](const Window& window) {
        auto answer = Peer::segmentOver(window);
        // The system audio's answer comes a second later, while the microphone's status is shown.
        if (window.meetingId == "system-1")
            answer.delay = 1s;
        return answer;
    });
    recordWithWindow(40);
    followTexts();
    model().microphoneTranscript.set({timedLine("live 5", 5, 8), timedLine("live 38", 38, 41)});
    idle(30s);
    EXPECT_TRUE(improvement.windows().empty());
    idle(10s);
    const std::vector<Window> first{{microphoneId, 0, 40}, {"system-1", 0, 40}};
    EXPECT_EQ(improvement.windows(), first);
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Improving Microphone transcript...", "Updating Microphone transcript...",
                                                     "Improved Microphone transcript", "Improving System Audio transcript..."}));
    // The line touching 40 from inside goes; the window's new line comes in its place.
    EXPECT_EQ(ids(model().microphoneTranscript.get()), std::vector<std::string>{"post-Microphone-0-40000-speaker0"});
    EXPECT_EQ(model().transcriptionLines.get().size(), 1u);
    EXPECT_EQ(model().postProcessing().lastRetranscribeCheckpointByMeeting.at(microphoneId), 40);
    // The splice flag drops 150 ms after the window.
    EXPECT_TRUE(model().isApplyingWindowedRetranscription.get());
    env.fastForwardBy(150ms);
    EXPECT_FALSE(model().isApplyingWindowedRetranscription.get());
    idle(850ms);
    EXPECT_EQ(statusTexts.back(), "Improved System Audio transcript");
    EXPECT_EQ(ids(model().systemAudioTranscript.get()), std::vector<std::string>{"post-SystemAudio-0-40000-speaker0"});
    // The microphone's timer finds a newer status and leaves it.
    idle(1s);
    EXPECT_EQ(model().windowRetranscriptionStatus.get()->message, "Improved System Audio transcript");
    idle(1s);
    EXPECT_FALSE(model().windowRetranscriptionStatus.get());
    EXPECT_FALSE(model().isApplyingWindowedRetranscription.get());
    idle(37s);
    EXPECT_EQ(improvement.windows().size(), 2u);
    idle(1s);
    EXPECT_EQ(improvement.windows().size(), 4u);
    EXPECT_EQ(improvement.windows()[2], (Window{microphoneId, 40, 80}));
}

TEST_F(WindowedRetranscriptionTests, AFailedWindowIsAskedAgainEachTickAndOnceABoundaryPassesForTheLongerStretch)
{
    int microphoneAnswers = 0;
    improvement.answerWindows([&microphoneAnswers, this](const Window& window) {
        if (window.meetingId != microphoneId)
            return ScriptedAnswer::json(200, R"({"detail":"no segments"})");
        return ++microphoneAnswers < 6 ? ScriptedAnswer::json(500, R"({"detail":"busy"})") : Peer::segmentOver(window);
    });
    recordWithWindow(40);
    followTexts();
    idle(80s);
    std::vector<Window> microphoneWindows;
    for (const auto& window : improvement.windows())
        if (window.meetingId == microphoneId)
            microphoneWindows.push_back(window);
    const std::vector<Window> expected{{microphoneId, 0, 40}, {microphoneId, 0, 40}, {microphoneId, 0, 40},
                                       {microphoneId, 0, 40}, {microphoneId, 0, 80}};
    EXPECT_EQ(microphoneWindows, expected);
    EXPECT_EQ(microphoneAnswers, 5);
    EXPECT_FALSE(model().postProcessing().lastRetranscribeCheckpointByMeeting.contains(microphoneId));
    EXPECT_FALSE(model().postProcessing().lastRetranscribeCheckpointByMeeting.contains("system-1"));
    EXPECT_EQ(loggedWith(DevLogLevel::error).front(),
              "[ERROR] Window re-transcription failed (HTTP 500) for Microphone [0.0, 40.0)");
    EXPECT_NE(std::ranges::find(statusTexts, "Could not improve Microphone transcript"), statusTexts.end());
    EXPECT_NE(std::ranges::find(statusTexts, "Could not read improved System Audio transcript"), statusTexts.end());
    idle(10s);
    EXPECT_EQ(model().postProcessing().lastRetranscribeCheckpointByMeeting.at(microphoneId), 80);
    // Nothing is asked while capture is paused, and the stop ends the cadence and hides the status.
    const auto asked = improvement.windows().size();
    model().setIsCapturePaused(true);
    idle(40s);
    EXPECT_EQ(improvement.windows().size(), asked);
    model().setIsCapturePaused(false);
    model().stopRecording(false);
    EXPECT_FALSE(model().windowRetranscriptionStatus.get());
    idle(40s);
    EXPECT_EQ(improvement.windows().size(), asked);
    EXPECT_EQ(model().postProcessing().lastRetranscribeCheckpointByMeeting.at(microphoneId), 80);
}

TEST_F(WindowedRetranscriptionTests, AResumedPartsWindowsReplaceOnlyThatPartsLines)
{
    model().prepareResumeRecordingSession("session-1", 600, 1, "past-1");
    recordWithWindow(60);
    model().systemAudioMeetingId.set(std::nullopt);
    // The earlier part's line at 10 s and this part's live line at 610 s.
    model().microphoneTranscript.set({timedLine("part one", 10, 20), timedLine("part two live", 610, 620)});
    idle(60s);
    EXPECT_EQ(improvement.windows(), (std::vector<Window>{{microphoneId, 0, 60}}));
    EXPECT_EQ(ids(model().microphoneTranscript.get()),
              (std::vector<std::string>{"part one", "post-Microphone-600000-660000-speaker0"}));
}

TEST_F(WindowedRetranscriptionTests, AStopDuringAWindowCancelsItsRequestWhoseFailureShowsForTwoSeconds)
{
    improvement.answerWindows([](const Window& window) { return Peer::segmentOver(window).after(5s); });
    recordWithWindow(40);
    followTexts();
    idle(41s);
    ASSERT_EQ(improvement.windows().size(), 1u);
    EXPECT_EQ(model().windowRetranscriptionStatus.get()->message, "Improving Microphone transcript...");
    model().stopRecording(false);
    env.settle();
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Improving Microphone transcript...", "(none)",
                                                     "Could not improve Microphone transcript"}));
    const auto errors = loggedWith(DevLogLevel::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("[ERROR] Error re-transcribing window for Microphone [0.0, 40.0): ")) << errors[0];
    env.fastForwardBy(2s);
    EXPECT_FALSE(model().windowRetranscriptionStatus.get());
    EXPECT_EQ(improvement.windows().size(), 1u);
    EXPECT_FALSE(model().postProcessing().lastRetranscribeCheckpointByMeeting.contains(microphoneId));
}

TEST_F(WindowedRetranscriptionTests, ThePeriodIsAQuarterWindowBetweenFiveAndThirtySeconds)
{
    // W = 0 counts as 1: a tick every 5 s, every tick due.
    recordWithWindow(0);
    model().systemAudioMeetingId.set(std::nullopt);
    idle(4s);
    EXPECT_TRUE(improvement.windows().empty());
    idle(1s);
    EXPECT_EQ(improvement.windows(), (std::vector<Window>{{microphoneId, 0, 5}}));
    idle(5s);
    EXPECT_EQ(improvement.windows().back(), (Window{microphoneId, 5, 10}));
}

TEST_F(WindowedRetranscriptionTests, TheStartPreloadsTheModelWhenTheCadenceWillUseItAndGoesOnWhateverComes)
{
    backend->script("POST", "/meetings/prepare-retranscription-model", {ScriptedAnswer::json(500, "{}").after(1230ms)});
    backend->seedSettings("/settings/transcription",
                          R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                          R"("selected_model":"whisper-small","auto_retranscribe_during_recording":true})");
    std::vector<std::string> statuses;
    auto tap = model().statusMessage.subscribeToChanges([&statuses](const std::string& text) { statuses.push_back(text); });
    StartedTask<void> start(model().startRecording());
    env.fastForwardBy(2s);
    waitFor([&] { return start.done(); });
    EXPECT_EQ(statuses, (std::vector<std::string>{"Connecting to server...", "Preparing transcription model...",
                                                  "Connecting to server...", "Recording and transcribing..."}));
    EXPECT_EQ(loggedWith(DevLogLevel::info),
              std::vector<std::string>{"[INFO] Retranscription model preload finished: status=500 elapsed=1.2s"});
    const auto preload = requestsTo("/meetings/prepare-retranscription-model");
    ASSERT_EQ(preload.size(), 1u);
    EXPECT_EQ(json::parse(preload[0].body), json::parse(R"({"model":"whisper-small"})"));
    EXPECT_EQ(preload[0].headers.get("Content-Type"), "application/json");

    model().stopRecording(false);
    backend->script("POST", "/meetings/prepare-retranscription-model", {ScriptedAnswer::hanging()});
    StartedTask<void> silent(model().startRecording());
    env.fastForwardBy(29s);
    EXPECT_EQ(model().statusMessage.get(), "Preparing transcription model...");
    env.fastForwardBy(2s);
    waitFor([&] { return silent.done(); });
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_TRUE(warnings()[0].starts_with("[WARN] Retranscription model preload failed; the first cadence tick will load it: "))
        << warnings()[0];
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording);

    EXPECT_TRUE(RetranscriptionModelPreload::shouldPreload(true, true, "m"));
    EXPECT_FALSE(RetranscriptionModelPreload::shouldPreload(true, true, " \n\t"));
    EXPECT_FALSE(RetranscriptionModelPreload::shouldPreload(true, true, "\u00a0\u3000\u2029"));
    EXPECT_FALSE(RetranscriptionModelPreload::shouldPreload(true, false, "m"));
    EXPECT_FALSE(RetranscriptionModelPreload::shouldPreload(false, true, "m"));
}

} // namespace
} // namespace nuvlo::meeting
