// Starting and stopping a recording. Each start carries a generation that a stop or a clean-up
// raises: after each wait a start that is no longer current ends without touching anything, and
// a start while one runs does nothing.
#include <mutex>

#include <boost/asio/co_spawn.hpp>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneInput.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/RecordingBackupLocation.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/BlockingLatch.h"
#include "Platform/Runtime/Runtime.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

namespace {

boost::asio::awaitable<void> terminateAndClose(LiveTranscriptionViewModel::Socket socket)
{
    try {
        auto terminate = socket->sendText(LiveSocketMessages::forceTerminate());
        co_await std::move(terminate);
    } catch (const std::exception&) {
        // Sent or not, the socket closes.
    }
    try {
        auto close = socket->close(1000);
        co_await std::move(close);
    } catch (const std::exception&) {
        // A socket that is already gone needs no close.
    }
}

} // namespace

boost::asio::awaitable<void> LiveTranscriptionViewModel::startRecording()
{
    auto start = beginStart(std::nullopt);
    co_await std::move(start);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::beginStart(std::optional<AutoEndBinding> binding)
{
    const auto generation = admitStart(binding.has_value());
    if (!generation)
        co_return;
    auto run = runAdmittedStart(*generation, std::move(binding));
    co_await std::move(run);
}

// A person's own start while another is under way is simply the same start; a detected meeting's
// is one the person did not see refused. During a cancel, its reset still to come would run under
// the start and re-point its session.
bool LiveTranscriptionViewModel::refusesStart(bool bound)
{
    if (!isRecordingUnderWay() && !cancelling_)
        return false;
    if (bound)
        detectedStartRefused.send();
    if (cancelling_)
        startEndedWithoutRecording.send();
    return true;
}

std::optional<std::uint64_t> LiveTranscriptionViewModel::admitStart(bool bound)
{
    if (refusesStart(bound))
        return std::nullopt;
    if (recordingMode != RecordingMode::resume)
        prepareFreshRecordingSession();
    const bool systemSource = systemAudioState()
                              && (systemAudioCaptureMode.get() == SystemAudioCaptureMode::globalOutput
                                  || (systemAudioCaptureMode.get() == SystemAudioCaptureMode::selectedProcess
                                      && systemAudioState()->selectedAudioProcess.get()));
    if (!enableMicrophone.get() && !systemSource) {
        statusMessage.set("Please enable at least one audio source");
        resetToFreshPart();
        startEndedWithoutRecording.send();
        return std::nullopt;
    }
    const auto generation = ++startGeneration_;
    startingGeneration_ = generation;
    return generation;
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::runAdmittedStart(std::uint64_t generation,
                                                                          std::optional<AutoEndBinding> binding)
{
    // The start runs on this model across its waits: it keeps the model until it has ended, or
    // a session released meanwhile would be used after it was freed.
    const auto self = weak_from_this().lock();
    auto run = runStart(generation, std::move(binding));
    co_await std::move(run);
    if (!isRecording.get())
        startEndedWithoutRecording.send();
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::runStart(std::uint64_t generation,
                                                                  std::optional<AutoEndBinding> binding)
{
    // A stop before a task's start began its run leaves nothing to show.
    if (isStaleStart(generation))
        co_return;
    connectionState.set(ConnectionState::connecting);
    statusMessage.set("Connecting to server...");
    std::optional<std::string> notice;
    try {
        auto fetch = fetchTranscriptionSettings();
        co_await std::move(fetch);
        if (isStaleStart(generation))
            co_return;
        auto preload = postProcessing_->preloadRetranscriptionModelIfNeeded();
        co_await std::move(preload);
        if (isStaleStart(generation))
            co_return;
        // This start's recordings, with their own writer, retention and sender; what the last ones
        // left is not touched.
        startRecordingBackup();
        systemAudio_->renewRecording();
        // Recording before any socket opens: the retentions are reset before the first replay.
        setIsRecording(true);
        if (binding) {
            autoStartedBundleID = binding->bundleID;
            isAwaitingAutoEndSource = binding->awaitsSource;
        }
        recordingStartTime = runtime::Runtime::current().clock().wallNow();
        recordingClock().start();
        setIsCapturePaused(false);
        liveTranscriptionWasDisabledThisPart = !sessionLiveTranscriptionEnabled.get();
        startTimer();
        auto connect = microphoneSocket_->connectMicrophoneForRecording();
        co_await std::move(connect);
        // The stop that made this start stale closed its socket.
        if (isStaleStart(generation))
            co_return;
        auto system = systemAudio_->connectSystemAudioForRecording();
        notice = co_await std::move(system);
        if (isStaleStart(generation))
            co_return;
        if (enableMicrophone.get())
            setupAudioEngine();
    } catch (const std::exception&) {
        if (isStaleStart(generation))
            co_return;
        endStart(generation);
        failStart(std::current_exception());
        co_return;
    }
    endStart(generation);
    setIsRecording(true);
    connectionState.set(ConnectionState::recording);
    statusMessage.set(notice ? *notice : recordingStatusMessage());
    postProcessing_->startRetranscribeCadence();
    platform::environment().notifications->post(recordingDidStartNotification);
    auto history = loadMeetingHistory();
    co_await std::move(history);
}

void LiveTranscriptionViewModel::endStart(std::uint64_t generation)
{
    if (startingGeneration_ == generation)
        startingGeneration_.reset();
}

void LiveTranscriptionViewModel::failStart(std::exception_ptr error)
{
    if (isRecording.get())
        stopRecording(true);
    resetToFreshPart();
    isAwaitingAutoEndSource = false;
    autoStartedBundleID.reset();
    microphoneAudioLevelSubject.set(0);
    connectionState.set(ConnectionState::error);
    handleError(std::move(error), std::nullopt);
}

void LiveTranscriptionViewModel::startRecordingBackup()
{
    std::optional<std::filesystem::path> file;
    try {
        file = RecordingBackupLocation::fileURL(RecordingBackupLocation::makeFolder(), "Microphone");
    } catch (const std::exception& error) {
        DevLogger::shared().error(std::string("The recording's backup could not be made: ") + error.what(),
                                  logContext);
    }
    microphoneBackup_ = MicrophoneBackupWriter::make(std::move(file));
    microphoneRecording_ = microphoneInput_->makeMicrophoneRecording(microphoneBackup_);
}

std::optional<std::filesystem::path> LiveTranscriptionViewModel::recordingBackupFolder() const
{
    if (!microphoneBackup_ || !microphoneBackup_->path())
        return std::nullopt;
    return microphoneBackup_->path()->parent_path();
}

void LiveTranscriptionViewModel::stopRecording(bool runPostStopActions)
{
    endRecording(runPostStopActions, [this](Socket socket, AfterQueued afterQueued) {
        closeWithTerminate(std::move(socket), std::move(afterQueued));
    });
}

void LiveTranscriptionViewModel::finishForTermination(runtime::Duration bound)
{
    if (!isRecordingUnderWay())
        return;
    // The main loop does not run again: each socket is told and closed on the network thread once
    // what it still had to send is queued on it, and the quit waits for that within `bound`.
    struct Closes {
        std::mutex mutex;
        std::size_t open = 1;
        runtime::BlockingLatch done;
        void closed()
        {
            std::lock_guard lock(mutex);
            if (--open == 0)
                done.open();
        }
    };
    const auto closes = std::make_shared<Closes>();
    const auto network = runtime::Runtime::current().networkExecutor();
    endRecording(false, [closes, network](Socket socket, AfterQueued afterQueued) {
        {
            std::lock_guard lock(closes->mutex);
            ++closes->open;
        }
        afterQueued([closes, network, socket = std::move(socket)] {
            boost::asio::co_spawn(network, terminateAndClose(socket), [closes](std::exception_ptr) { closes->closed(); });
        });
    });
    closes->closed();
    closes->done.waitFor(runtime::Runtime::current().clock(), bound);
}

void LiveTranscriptionViewModel::endRecording(bool runPostStopActions, const SocketEnd& endSocket)
{
    ++startGeneration_;
    startingGeneration_.reset();
    // The recordings go on until what they hold has been sent on their sockets, then terminate
    // them; the next recording gets new ones. The system recorder hands its last blocks to the
    // sender before the sender's own end.
    const auto microphone = std::exchange(microphoneRecording_, microphoneInput_->makeMicrophoneRecording(nullptr));
    microphone->stopEngine();
    if (auto socket = microphone->stream().socket())
        endSocket(std::move(socket),
                  [microphone](std::function<void()> done) { microphone->stream().whenFlushed(std::move(done)); });
    systemAudioSender().recordingStopped();
    const auto system = systemAudio_->renewRecording();
    const auto stopSystem = [this, system](std::function<void()> done) {
        auto sent = [system, done = std::move(done)] { system->sender().whenIdle(done); };
        if (MeetingSystemAudio::systemAudioDecisionsApply())
            systemAudio_->stopSystemAudioRecording(*system, std::move(sent));
        else
            sent();
    };
    if (auto socket = system->socket())
        endSocket(std::move(socket), stopSystem);
    else
        stopSystem([] {});
    if (systemAudioConnectionTask_)
        tasks_.cancel(*systemAudioConnectionTask_);
    systemAudioConnectionTask_.reset();
    cancelMicrophoneRecoveries();
    microphoneInput_->stopMicrophoneAudioEngine();
    recordingClock().stop();
    setIsCapturePaused(false);
    setIsRecording(false);
    connectionState.set(ConnectionState::ready);
    sessionLiveEngineOverride.set(std::nullopt);
    resetToFreshPart();
    setMicrophoneStreamTimingReady(false);
    systemAudioRecording().setTimingReady(false);
    hasRecordedAudio.set(true);
    if (!transcriptionLines.get().empty())
        hasTranscription.set(true);
    for (auto* task : {&timerTask_, &globalLineBreakTimer_}) {
        if (*task)
            tasks_.cancel(**task);
        task->reset();
    }
    postProcessing_->stopRetranscribeCadence();
    microphoneAudioLevelSubject.set(0);
    statusMessage.set("Ready to start transcription");
    const bool liveWasOff = std::exchange(liveTranscriptionWasDisabledThisPart, false);
    if (runPostStopActions) {
        triggerStopAutomationIfNeeded(liveWasOff);
        autoViewJustFinishedSession();
    }
}

void LiveTranscriptionViewModel::cancelMicrophoneRecoveries()
{
    if (connectionTask_)
        tasks_.cancel(*connectionTask_);
    connectionTask_.reset();
    microphoneInput_->cancelRecovery();
    microphoneSocket_->cancelRecovery();
    microphoneRecording_->reconnectInFlight = false;
    microphoneInputRecoveryState.set({});
}

std::string LiveTranscriptionViewModel::recordingStatusMessage() const
{
    if (isCapturePaused.get())
        return "Paused";
    return sessionLiveTranscriptionEnabled.get() ? "Recording and transcribing..." : "Recording (live transcription off)";
}

void LiveTranscriptionViewModel::closeWithTerminate(Socket socket, std::function<void(std::function<void()>)> afterQueued)
{
    std::optional<runtime::AsyncStream<bool>> waitForFlush;
    if (afterQueued) {
        auto [stream, continuation] = runtime::AsyncStream<bool>::make();
        afterQueued([continuation = continuation] { continuation->yield(true); });
        waitForFlush.emplace(std::move(stream));
    }
    tasks_.spawn("live socket close",
                 [](Socket socket, std::optional<runtime::AsyncStream<bool>> flush,
                    std::function<void(std::function<void()>)>) -> boost::asio::awaitable<void> {
                     if (flush) {
                         auto next = flush->next();
                         co_await std::move(next);
                     }
                     auto end = terminateAndClose(std::move(socket));
                     co_await std::move(end);
                 }(std::move(socket), std::move(waitForFlush), std::move(afterQueued)));
}

} // namespace nuvlo::meeting
