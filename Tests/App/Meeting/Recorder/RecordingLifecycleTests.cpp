#include <gtest/gtest.h>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "LiveRecorderTest.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "Support/StartedTask.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using testing::LiveTranscriptionPeer;
using testing::StartedTask;

class RecordingLifecycleTests : public testing::LiveRecorderTest {
protected:
    std::vector<std::vector<PostProcessingAutomation::Step>> plans;
    runtime::Subscription planTap;

    void followPlans()
    {
        planTap = model().stopAutomationSteps.subscribe([this](const auto& steps) { plans.push_back(steps); });
    }
    void silencePeer()
    {
        LiveTranscriptionPeer::Policy silent;
        silent.firstMessage.reset();
        peer->setPolicy(silent);
    }
};

TEST_F(RecordingLifecycleTests, AFailedStartLeavesNothingOpen)
{
    testing::ScriptedAnswer refused;
    refused.status = 500;
    refused.body = R"({"detail":"boom"})";
    backend->script("GET", "/settings/transcription", {refused});
    followPlans();
    StartedTask<void> refusedStart(model().startRecording());
    waitFor([&] { return refusedStart.done(); });
    env.settle();
    EXPECT_FALSE(model().isRecording.get());
    EXPECT_EQ(model().connectionState.get(), ConnectionState::error);
    EXPECT_TRUE(plans.empty());
    EXPECT_TRUE(recorderNotifications().empty());
    EXPECT_EQ(peer->connectionCount(), 0u);

    backend->script("GET", "/settings/transcription",
                    {testing::ScriptedAnswer::json(200, R"({"status":"success","settings":)" + settingsJSON + "}")});
    silencePeer();
    StartedTask<void> silentStart(model().startRecording());
    waitFor([&] { return peer->connectionCount() == 1; });
    EXPECT_TRUE(model().isRecording.get());
    env.fastForwardBy(30s);
    waitFor([&] { return silentStart.done(); });
    env.settle();
    EXPECT_FALSE(model().isRecording.get());
    EXPECT_EQ(model().connectionState.get(), ConnectionState::error);
    EXPECT_EQ(model().statusMessage.get(), "Warning: WebSocket connection timeout");
    EXPECT_EQ(plans.size(), 1u);
    EXPECT_EQ(model().audioEngine(), nullptr);
    EXPECT_EQ(engines->engines().size(), 0u);
    EXPECT_EQ(recorderNotifications(), (std::vector<std::string>{"liveTranscriptionRecordingStateDidChange true",
                                                                 "liveTranscriptionRecordingStateDidChange false"}));
}

TEST_F(RecordingLifecycleTests, AStopOrACleanUpWhileTheStartConnectsEndsThatStart)
{
    for (const bool cleanUp : {false, true}) {
        SCOPED_TRACE(cleanUp ? "clean-up" : "stop");
        silencePeer();
        StartedTask<void> start(model().startRecording());
        waitFor([&] { return peer->connectionCount() == (cleanUp ? 2u : 1u); });
        if (cleanUp)
            model().cleanupAllResources();
        else
            model().stopRecording(false);
        // The backend answers late: the start must not take it up.
        peer->setPolicy({});
        backend->sendToSockets({false, LiveTranscriptionPeer::recordingOnlyMessage, {}});
        env.fastForwardBy(31s);
        waitFor([&] { return start.done(); });
        EXPECT_FALSE(model().isRecording.get());
        EXPECT_FALSE(model().isStartingRecording());
        EXPECT_EQ(model().connectionState.get(), ConnectionState::ready);
        EXPECT_EQ(model().microphoneWebSocketTask(), nullptr);
        EXPECT_TRUE(engines->engines().empty());
        EXPECT_EQ(std::ranges::count(recorderNotifications(), std::string("liveTranscriptionRecordingDidStart")), 0);
    }
}

TEST_F(RecordingLifecycleTests, ARecorderLetGoWhileItsStartConnectsLivesUntilThatStartHasEnded)
{
    silencePeer();
    StartedTask<void> start(model().startRecording());
    waitFor([&] { return peer->connectionCount() == 1u; });
    // As a session ends: everything cleaned up, then the recorder let go.
    model().cleanupAllResources();
    const auto released = releaseModel();
    EXPECT_FALSE(released.expired()) << "the start still runs on it";
    env.fastForwardBy(31s);
    waitFor([&] { return start.done(); });
    EXPECT_TRUE(released.expired());
}

// The live models' preparation the person turned on waits on the backend's answer; the answer,
// after the recorder was let go, touches neither the gone recorder nor the one made since.
TEST_F(RecordingLifecycleTests, ALiveModelPreparationAnsweredAfterItsRecorderWasLetGoTouchesNoRecorder)
{
    model().transcriptionState.set(TranscriptionState::idle);
    model().setSessionLiveTranscriptionEnabled(false);
    backend->script("POST", "/whisper-live/initialize", {testing::ScriptedAnswer::json(200, "{}").after(1s)});
    const auto asked = backend->requestCount();
    model().setSessionLiveTranscriptionEnabled(true);
    waitFor([&] { return backend->requestCount() == asked + 1; });
    model().cleanupAllResources();
    const auto released = releaseModel();
    ASSERT_TRUE(released.expired());
    // The recorder made since may take the gone one's place in memory.
    auto& next = model();
    next.transcriptionState.set(TranscriptionState::loadingModels);
    next.statusMessage.set("Preparing");
    env.fastForwardBy(1s);
    env.settle();
    EXPECT_EQ(next.transcriptionState.get(), TranscriptionState::loadingModels);
    EXPECT_EQ(next.statusMessage.get(), "Preparing");
}

TEST_F(RecordingLifecycleTests, ASecondStartWhileTheFirstConnectsDoesNothing)
{
    LiveTranscriptionPeer::Policy late;
    late.firstMessageDelay = 2s;
    peer->setPolicy(late);
    StartedTask<void> first(model().startRecording());
    waitFor([&] { return peer->connectionCount() == 1; });
    StartedTask<void> second(model().startRecording());
    env.settle();
    EXPECT_TRUE(second.done());
    env.fastForwardBy(2s);
    waitFor([&] { return first.done(); });
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording);
    EXPECT_EQ(peer->connectionCount(), 1u);
    EXPECT_EQ(engines->engines().size(), 1u);
    EXPECT_EQ(std::ranges::count(recorderNotifications(), std::string("liveTranscriptionRecordingDidStart")), 1);
}

TEST_F(RecordingLifecycleTests, AssigningTheCurrentRecordingStateRefreshesTheGateAndFalseAlwaysClearsTheAutoEnd)
{
    auto& recorder = model();
    recorder.systemAudioSender().updateGate([](auto& gate) { gate.isRecording = true; });
    recorder.isAwaitingAutoEndSource = true;
    recorder.autoStartedBundleID = "com.example.meet";
    recorder.isAutoEndDismissed = true;
    recorder.autoEndCountdown.set(AutoEndCountdown{runtime::WallTime{}, 30});
    recorder.setIsRecording(false);
    EXPECT_FALSE(recorder.systemAudioSender().gate().isRecording);
    EXPECT_TRUE(recorderNotifications().empty());
    EXPECT_FALSE(recorder.isAwaitingAutoEndSource);
    EXPECT_FALSE(recorder.autoStartedBundleID);
    EXPECT_FALSE(recorder.isAutoEndDismissed);
    EXPECT_FALSE(recorder.autoEndCountdown.get());

    recorder.setIsRecording(true);
    recorder.setIsRecording(true);
    EXPECT_TRUE(recorder.systemAudioSender().gate().isRecording);
    EXPECT_EQ(recorderNotifications(), std::vector<std::string>{"liveTranscriptionRecordingStateDidChange true"});
    recorder.setIsRecording(false);
}

TEST_F(RecordingLifecycleTests, TheStopRunsTheAutomationItsSettingsAskFor)
{
    struct Case {
        const char* name;
        bool retranscribe;
        bool analyze;
        std::string timing;
        bool liveWasOff;
        bool tailCheckpoint;
        // The post-processing runs started, and the analyses asked for, before and after them.
        std::size_t runs;
        std::size_t analyses;
        std::string timingAfter;
        bool startedAutomaticallyAfter;
    };
    const std::vector<Case> cases{
        {"nothing asked", false, false, "after", false, false, 0, 0, "after", false},
        {"analysis before", true, true, "before", false, false, 1, 1, "before", false},
        {"analysis after, run by the post-processing", true, true, "after", false, false, 1, 1, "after", false},
        {"forced re-transcription, analysis after it", false, true, "before", true, false, 1, 1, "after", false},
        {"tail pass, which finds nothing, then the analysis", true, true, "after", false, true, 0, 1, "after", true},
        {"no checkpoint above 0: a full run", true, false, "after", false, false, 1, 0, "after", false},
    };
    backend->script("POST", "/meetings/m1/post-process", {testing::ScriptedAnswer::json(500, "{}")});
    std::size_t runsBefore = 0;
    std::size_t analysesBefore = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto& recorder = model();
        recorder.microphoneMeetingId.set("m1");
        recorder.postProcessingModel.set("whisper-small");
        recorder.sessionAutoRetranscribeOnStop.set(testCase.retranscribe);
        recorder.sessionAutoAnalyzeOnComplete.set(testCase.analyze);
        recorder.sessionAutoAnalyzeModes.set({"summary"});
        recorder.sessionAutoAnalyzeTiming.set(testCase.timing);
        recorder.sessionAutoRetranscribeDuringRecording.set(true);
        recorder.postProcessing().lastRetranscribeCheckpointByMeeting = {{"m1", testCase.tailCheckpoint ? 42.0 : 0.0}};
        recorder.postProcessingStartedAutomatically.set(false);
        recorder.setIsRecording(true);
        recorder.liveTranscriptionWasDisabledThisPart = testCase.liveWasOff;
        recorder.stopRecording(true);
        env.settle();
        const auto runs = requestsTo("/meetings/m1/post-process").size();
        EXPECT_EQ(runs - runsBefore, testCase.runs);
        runsBefore = runs;
        const auto analyses = requestsTo("/meetings/m1/analyze").size();
        EXPECT_EQ(analyses - analysesBefore, testCase.analyses);
        analysesBefore = analyses;
        EXPECT_EQ(recorder.sessionAutoAnalyzeTiming.get(), testCase.timingAfter);
        EXPECT_EQ(recorder.postProcessingStartedAutomatically.get(), testCase.startedAutomaticallyAfter);
        EXPECT_FALSE(recorder.isPostProcessing.get());
        EXPECT_FALSE(recorder.liveTranscriptionWasDisabledThisPart);
    }
}

TEST_F(RecordingLifecycleTests, AnArmedStartWaitsForTheModelsAndItsCountdownFollowsTheReports)
{
    auto& recorder = model();
    recorder.armAutoStart({"Weekly sync", {"Ana", "Bo"}, true, "Preparing to record detected meeting…", {"com.example.meet", false}});
    EXPECT_EQ(recorder.statusMessage.get(), "Preparing to record detected meeting…");
    EXPECT_EQ(recorder.meetingName.get(), "Weekly sync");
    EXPECT_EQ(recorder.meetingParticipants.get(), "Ana, Bo");
    env.fastForwardBy(60s);
    EXPECT_EQ(peer->connectionCount(), 0u);
    recorder.transcriptionState.set(TranscriptionState::idle);
    waitFor([&] { return recorder.connectionState.get() == ConnectionState::recording; });
    EXPECT_EQ(recorder.autoStartedBundleID, "com.example.meet");

    int published = 0;
    auto tap = recorder.autoEndCountdown.subscribeToChanges([&published](const auto&) { ++published; });
    const runtime::WallTime deadline{std::chrono::seconds(1'800'000'000)};
    recorder.beginAutoEndCountdown("com.other.app", deadline, 30);
    recorder.beginAutoEndCountdown("com.example.meet", deadline, 0);
    EXPECT_EQ(published, 0);
    recorder.beginAutoEndCountdown("com.example.meet", deadline, 30);
    recorder.beginAutoEndCountdown("com.example.meet", deadline, 30);
    EXPECT_EQ(published, 1);
    recorder.endAutoEndCountdown("com.other.app");
    EXPECT_TRUE(recorder.autoEndCountdown.get());
    recorder.dismissAutoEnd();
    EXPECT_FALSE(recorder.autoEndCountdown.get());
    recorder.beginAutoEndCountdown("com.example.meet", deadline + 5s, 30);
    EXPECT_FALSE(recorder.autoEndCountdown.get());
    EXPECT_FALSE(recorder.adoptAutoEndSource("com.example.meet"));

    recorder.stopRecording(true);
    EXPECT_FALSE(recorder.isAutoEndDismissed);
    EXPECT_FALSE(recorder.autoStartedBundleID);
    recorder.dismissAutoEnd();
    EXPECT_FALSE(recorder.isAutoEndDismissed);
}

TEST_F(RecordingLifecycleTests, StartUpPreinitialisesTheModelsAndCleanUpTwiceEndsTheSame)
{
    auto& recorder = model();
    StartedTask<void> initialize(recorder.initialize());
    waitFor([&] { return initialize.done(); });
    EXPECT_EQ(recorder.transcriptionState.get(), TranscriptionState::idle);
    EXPECT_EQ(recorder.statusMessage.get(), "Ready to start transcription");
    const auto initializations = requestsTo(LiveTranscriptionViewModel::initializePath);
    ASSERT_EQ(initializations.size(), 1u);
    EXPECT_EQ(initializations[0].method, "POST");
    EXPECT_EQ(initializations[0].headers.get("Content-Type"), "application/json");
    EXPECT_EQ(initializations[0].headers.get("X-Nuvlo-Token"), hostToken);

    startRecording();
    followPlans();
    recorder.setIsCapturePaused(true);
    for (int round = 0; round < 2; ++round) {
        recorder.cleanupAllResources();
        env.settle();
        EXPECT_TRUE(recorder.isCleaningUp);
        EXPECT_FALSE(recorder.isRecording.get());
        EXPECT_EQ(recorder.connectionState.get(), ConnectionState::ready);
        EXPECT_EQ(recorder.audioEngine(), nullptr);
        EXPECT_EQ(recorder.microphoneWebSocketTask(), nullptr);
    }
    // Paused, the clean-up stopped without post-stop actions.
    EXPECT_TRUE(plans.empty());
}

} // namespace
} // namespace nuvlo::meeting
