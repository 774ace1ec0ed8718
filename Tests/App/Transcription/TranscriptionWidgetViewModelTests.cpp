// One dictation through the view model: start-up, hand-over over the stand-in's /ws, the backend's
// events, and every way a dictation fails, in virtual time.
#include <algorithm>

#include <gtest/gtest.h>

#include "App/Transcription/TranscriptionWidgetTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Lifecycle = TranscriptionRecordingLifecycle;

class TranscriptionWidgetViewModelTests : public TranscriptionWidgetTest {};

TEST_F(TranscriptionWidgetViewModelTests, AnAutomaticStartRecordsWithoutWaitingForTheModelAndHandsTheRecordingOver)
{
    makeViewModel();
    auto initialized = initialize(true);
    flushOutgoing();
    // The start-up waits for the microphone, not for the model.
    EXPECT_EQ(framesReceived(), std::vector<std::string>{"init_transcription"});
    EXPECT_FALSE(viewModel->isModelReady.get());
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::starting);
    EXPECT_EQ(viewModel->transcriptionText.get(), "Starting microphone...");
    feedAudio();
    ASSERT_TRUE(initialized->done());
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::recording);
    EXPECT_EQ(viewModel->transcriptionText.get(), "Recording in progress...");
    EXPECT_TRUE(viewModel->isRecording.get());
    EXPECT_EQ(AudioCaptureService::activeRecordingOwnersByInstance().size(), 1u);

    viewModel->stopRecording();
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::processing);
    EXPECT_TRUE(viewModel->isProcessingRecording.get());
    EXPECT_EQ(viewModel->transcriptionText.get(), "Processing transcription...");
    waitFor([&] { return rawFramesReceived().size() == 3; });
    const auto frames = rawFramesReceived();
    const auto context = json::parse(frames[1].data).as_object();
    EXPECT_EQ(context.at("type"), "context_info");
    EXPECT_EQ(context.at("app_name"), "Notes");
    EXPECT_EQ(context.at("window_title"), "Groceries");
    EXPECT_TRUE(frames[2].binary);
    EXPECT_FALSE(frames[2].data.empty());

    receiveEvent("transcription_completed", "hello");
    EXPECT_EQ(viewModel->transcriptionText.get(), "hello");
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::idle);
    EXPECT_FALSE(viewModel->hasUnsentRecording());
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
}

TEST_F(TranscriptionWidgetViewModelTests, AShortDictationTheConverterStillHoldsIsHandedOverNotFailedAsEmpty)
{
    makeViewModel();
    auto initialized = initialize(true);
    deliverFromAudioThread(*engine(), sineBuffers(440, 0.5, 48000, 1, 64, 64));
    ASSERT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::recording);
    ASSERT_TRUE(viewModel->audioCaptureService()->recordingData().empty());
    EXPECT_TRUE(viewModel->audioCaptureController().hasCapturedAudioData());
    viewModel->stopRecording();
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::processing);
    waitFor([&] { return rawFramesReceived().size() == 3; });
    EXPECT_FALSE(rawFramesReceived()[2].data.empty());
}

TEST_F(TranscriptionWidgetViewModelTests, RecordingStateChangedIsPostedOnlyOnEnteringOrLeavingRecording)
{
    makeViewModel();
    startRecordingRunning();
    viewModel->stopRecording();
    receiveEvent("transcription_failed", "model crashed");
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::failed);
    EXPECT_EQ(viewModel->error.get(), "Error: model crashed");

    const auto changes = posted("RecordingStateChanged");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].userInfo, (boost::json::object{{"isRecording", true}, {"previousState", false}, {"source", "transcription"}}));
    EXPECT_EQ(changes[1].userInfo, (boost::json::object{{"isRecording", false}, {"previousState", true}, {"source", "transcription"}}));
}

TEST_F(TranscriptionWidgetViewModelTests, ASecondInitializeWhileReadyDoesNothing)
{
    makeViewModel();
    initialize(false);
    receiveEvent("transcription_model_ready", "");
    ASSERT_TRUE(viewModel->isModelReady.get());
    auto again = initialize(true);
    EXPECT_TRUE(again->done());
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::idle);
    EXPECT_EQ(printedCount("⚠️ TranscriptionWidgetViewModel already initialized, skipping duplicate call"), 1u);
    flushOutgoing();
    EXPECT_EQ(framesReceived(), std::vector<std::string>{"init_transcription"});
}

TEST_F(TranscriptionWidgetViewModelTests, ASocketDownForFiveSecondsFailsTheInitialization)
{
    backend->stopListening();
    client().settingsCaches().cachedTranscriptionSettings.replace({});
    viewModel = TranscriptionWidgetViewModel::make(service().shared_from_this(), nullptr, &hotkeys);
    auto initialized = std::make_unique<StartedTask<void>>(viewModel->initialize(true));
    env.fastForwardBy(4900ms);
    EXPECT_FALSE(initialized->done());
    env.fastForwardBy(200ms);
    ASSERT_TRUE(initialized->done());
    EXPECT_EQ(viewModel->error.get(), "Initialization failed");
    EXPECT_FALSE(viewModel->isModelLoading.get());
    EXPECT_FALSE(viewModel->pendingAutoStartRecording);
    EXPECT_EQ(viewModel->transcriptionText.get().rfind("Initialization failed: ", 0), 0u);
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::idle);
}

TEST_F(TranscriptionWidgetViewModelTests, AMicrophoneWithoutAFirstBufferFailsAfterFiveSeconds)
{
    makeViewModel();
    auto initialized = initialize(true);
    env.fastForwardBy(4900ms);
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::starting);
    env.fastForwardBy(200ms);
    env.settle();
    ASSERT_TRUE(initialized->done());
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::failed);
    EXPECT_EQ(viewModel->error.get(), "Microphone recording did not start in time.");
    EXPECT_EQ(viewModel->transcriptionText.get(), "Ready to record");
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    // A failed dictation starts again at once.
    auto again = std::make_unique<StartedTask<void>>(viewModel->startRecording());
    env.settle();
    feedAudio();
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::recording);
}

struct LossCase {
    Lifecycle stage;
    std::string error;
};

class TranscriptionConnectionLoss : public TranscriptionWidgetTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(TranscriptionConnectionLoss, FailsTheDictationWithTheStageItWasLostIn)
{
    const auto& c = GetParam();
    makeViewModel();
    auto initialized = initialize(true);
    if (c.stage != Lifecycle::starting)
        feedAudio();
    if (c.stage == Lifecycle::processing) {
        viewModel->stopRecording();
        waitFor([&] { return rawFramesReceived().size() == 3; });
    }
    ASSERT_EQ(viewModel->recordingLifecycle.get(), c.stage);
    backend->stopListening();
    backend->dropConnections();
    waitFor([&] { return !viewModel->isConnected.get(); });
    env.settle();
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::failed);
    EXPECT_EQ(viewModel->error.get(), c.error);
    EXPECT_EQ(viewModel->transcriptionText.get(), "Disconnected from server...");
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    // Nothing recorded is lost with the connection.
    EXPECT_EQ(viewModel->hasUnsentRecording(), c.stage != Lifecycle::starting);
}

INSTANTIATE_TEST_SUITE_P(ByStage, TranscriptionConnectionLoss,
                         ::testing::Values(LossCase{Lifecycle::starting, "Connection lost before microphone recording started."},
                                           LossCase{Lifecycle::recording, "Connection lost before transcription could be sent."},
                                           LossCase{Lifecycle::processing, "Connection lost before transcription completed."}),
                         [](const auto& info) { return std::string(toString(info.param.stage)); });

TEST_F(TranscriptionWidgetViewModelTests, ARecordingTheConnectionLostIsSentOnceTheSocketIsBack)
{
    makeViewModel();
    startRecordingRunning();
    backend->stopListening();
    backend->dropConnections();
    waitFor([&] { return !viewModel->isConnected.get(); });
    env.settle();
    ASSERT_TRUE(viewModel->hasUnsentRecording());

    backend->resumeListening();
    env.fastForwardBy(2s);
    waitFor([&] { return viewModel->isConnected.get() && backend->sockets().size() == 2; });
    env.settle();
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::processing);
    waitFor([&] { return rawFramesReceived().size() == 2; });
    const auto frames = rawFramesReceived();
    EXPECT_EQ(json::parse(frames[0].data).as_object().at("app_name"), "Notes");
    EXPECT_TRUE(frames[1].binary);
    receiveEvent("transcription_completed", "kept");
    EXPECT_EQ(viewModel->transcriptionText.get(), "kept");
    EXPECT_FALSE(viewModel->hasUnsentRecording());
}

TEST_F(TranscriptionWidgetViewModelTests, ACompletedEventDuringARecordingFreesTheMicrophoneAndSendsNothing)
{
    makeViewModel();
    startRecordingRunning();
    receiveEvent("transcription_completed", "earlier dictation");
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::idle);
    EXPECT_EQ(viewModel->transcriptionText.get(), "earlier dictation");
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    EXPECT_FALSE(viewModel->audioCaptureService()->isRecording.get());
    flushOutgoing();
    EXPECT_EQ(framesReceived(), std::vector<std::string>{"init_transcription"});
    // What was recorded is kept, and the microphone starts again.
    EXPECT_TRUE(viewModel->hasUnsentRecording());
    auto again = std::make_unique<StartedTask<void>>(viewModel->startRecording());
    env.settle();
    feedAudio();
    EXPECT_TRUE(again->done());
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::recording);
}

TEST_F(TranscriptionWidgetViewModelTests, AFailedEventWhileTheModelLoadsLeavesTheRecordingRunning)
{
    makeViewModel();
    startRecordingRunning();
    ASSERT_TRUE(viewModel->isModelLoading.get());
    receiveEvent("transcription_failed", "still loading");
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::recording);
    EXPECT_EQ(viewModel->error.get(), "Error: still loading");
    EXPECT_FALSE(viewModel->isModelLoading.get());
    receiveEvent("transcription_failed", "now fatal");
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::failed);
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
}

TEST_F(TranscriptionWidgetViewModelTests, ACancelClosesTheWidgetAfterHalfASecondOrShowsReadyAfterOneAndAHalf)
{
    for (const bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose);
        const auto closesBefore = posted("CloseTranscriptionWidgetRequest").size();
        makeViewModel({.autoCloseOnPaste = autoClose});
        startRecordingRunning();
        auto cancelled = std::make_unique<StartedTask<void>>(viewModel->cancelRecording());
        env.settle();
        EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::idle);
        EXPECT_EQ(viewModel->transcriptionText.get(), "Recording canceled");
        EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
        env.fastForwardBy(400ms);
        EXPECT_EQ(posted("CloseTranscriptionWidgetRequest").size(), closesBefore);
        EXPECT_EQ(viewModel->transcriptionText.get(), "Recording canceled");
        env.fastForwardBy(200ms);
        const auto closes = posted("CloseTranscriptionWidgetRequest");
        if (autoClose) {
            ASSERT_EQ(closes.size(), closesBefore + 1);
            EXPECT_EQ(closes.back().userInfo, (boost::json::object{{"reason", "recording canceled"}}));
        } else {
            EXPECT_EQ(closes.size(), closesBefore);
            env.fastForwardBy(800ms);
            EXPECT_EQ(viewModel->transcriptionText.get(), "Recording canceled");
            env.fastForwardBy(200ms);
            EXPECT_EQ(viewModel->transcriptionText.get(), "Ready to record");
        }
        flushOutgoing();
        EXPECT_EQ(framesReceived().back(), "init_transcription");
        viewModel.reset();
        env.settle();
    }
}

TEST_F(TranscriptionWidgetViewModelTests, TheHotKeyIsSuppressedWhileTheBackendTranscribesAndReleasedAfter)
{
    makeViewModel();
    initialize(false);
    hotkeys.transcriptionHotkeyGestureState.ownedStartGesture = TranscriptionHotkeyGestureState::OwnedStartGesture{};
    receiveEvent("transcription_started", "");
    EXPECT_TRUE(hotkeys.isTranscriptionHotkeySuppressed);
    EXPECT_FALSE(hotkeys.transcriptionHotkeyGestureState.ownedStartGesture);
    hotkeys.transcriptionHotkeyGestureState.ownedStartGesture = TranscriptionHotkeyGestureState::OwnedStartGesture{};
    receiveEvent("transcription_completed", "done");
    EXPECT_FALSE(hotkeys.isTranscriptionHotkeySuppressed);
    EXPECT_FALSE(hotkeys.transcriptionHotkeyGestureState.ownedStartGesture);
}

TEST_F(TranscriptionWidgetViewModelTests, AStopDuringTheCompactToggleIsIgnored)
{
    makeViewModel();
    startRecordingRunning();
    viewModel->toggleMinimizedState();
    viewModel->stopRecording();
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::recording);
    env.fastForwardBy(600ms);
    EXPECT_FALSE(viewModel->preventRecordingStop.get());
    viewModel->stopRecording();
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::processing);
}

// What the view model's tasks wait on does not keep it: let go while its model list is still being
// read, it goes at once, and the read it started is cancelled with it.
TEST_F(TranscriptionWidgetViewModelTests, AViewModelLetGoWhileItsModelsAreReadGoesAtOnce)
{
    backend->script("GET", "/models/installed", {ScriptedAnswer::hanging()});
    makeViewModel();
    initialize(false);
    ASSERT_TRUE(std::ranges::any_of(backend->requests(), [](const auto& request) { return request.path == "/models/installed"; }));
    std::weak_ptr<TranscriptionWidgetViewModel> weak = viewModel;
    viewModel.reset();
    EXPECT_TRUE(weak.expired());
    env.settle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(TranscriptionWidgetViewModelTests, TheWindowTitleIsTheFrontmostTitledWindowOfTheFrontmostApplication)
{
    auto info = TranscriptionWidgetViewModel::getActiveApplicationInfo();
    EXPECT_EQ(info.appName, "Notes");
    EXPECT_EQ(info.windowTitle, "Groceries");

    platform->screenCapture->setOnScreenWindows({{.ownerPID = frontmostPID, .name = ""}, {.ownerPID = frontmostPID, .name = std::nullopt},
                                                 {.ownerPID = 1, .name = "Other"}});
    info = TranscriptionWidgetViewModel::getActiveApplicationInfo();
    EXPECT_EQ(info.appName, "Notes");
    EXPECT_EQ(info.windowTitle, std::nullopt);

    platform->workspace->setRunningApplications({{.processIdentifier = frontmostPID, .localizedName = "Notes"}});
    info = TranscriptionWidgetViewModel::getActiveApplicationInfo();
    EXPECT_EQ(info.appName, std::nullopt);
    EXPECT_EQ(info.windowTitle, std::nullopt);
}

} // namespace
} // namespace nuvlo::testing
