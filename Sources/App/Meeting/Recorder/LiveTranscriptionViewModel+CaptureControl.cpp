// Capture control: pause and resume on both sources, cancel (the backend discards and the local
// backups go), the live transcription switch and its default, the engine choice, and the
// backend's word that it cannot transcribe live.
#include <algorithm>

#include <fmt/format.h>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneInput.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "Platform/FileSystem.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

void LiveTranscriptionViewModel::sendControlToActiveSockets(const std::string& text)
{
    for (const auto& socket : {microphoneWebSocketTask(), systemAudioWebSocketTask()})
        if (socket)
            socket->send(net::WebSocketMessage::Kind::text, std::make_shared<const std::string>(text));
}

void LiveTranscriptionViewModel::pauseCapture()
{
    if (!isRecording.get() || isCapturePaused.get() || connectionState.get() != ConnectionState::recording)
        return;
    recordingClock().pause();
    setIsCapturePaused(true);
    microphoneInput_->stopMicrophoneAudioEngine();
    microphoneAudioLevelSubject.set(0);
    if (MeetingSystemAudio::systemAudioDecisionsApply())
        systemAudio_->suspendSystemAudioCapture();
    sendControlToActiveSockets(LiveSocketMessages::captureState(true));
    statusMessage.set(recordingStatusMessage());
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::resumeCapture()
{
    if (!isRecording.get() || !isCapturePaused.get())
        co_return;
    recordingClock().resume();
    setIsCapturePaused(false);
    if (microphoneWebSocketTask()) {
        auto timing = announceResumedTiming(AudioSource::microphone);
        co_await std::move(timing);
    }
    if (MeetingSystemAudio::systemAudioDecisionsApply() && systemAudioWebSocketTask()) {
        auto timing = announceResumedTiming(AudioSource::systemAudio);
        co_await std::move(timing);
    }
    if (!isRecording.get() || isCapturePaused.get())
        co_return;
    sendControlToActiveSockets(LiveSocketMessages::captureState(false));
    bool systemAudioFailed = false;
    if (MeetingSystemAudio::systemAudioDecisionsApply()) {
        try {
            systemAudio_->resumeSystemAudioCapture();
        } catch (const std::exception& error) {
            DevLogger::shared().error(std::string("Failed to resume system audio capture: ") + error.what(), logContext);
            systemAudioFailed = true;
        }
    }
    if (enableMicrophone.get() && !audioEngine() && microphoneWebSocketTask() && !isRecoveringMicrophoneInput()) {
        try {
            setupAudioEngine();
        } catch (const std::exception& error) {
            microphoneInputRecoveryState.set(MicrophoneInputRecoveryState::failed(error.what()));
            statusMessage.set("Microphone unavailable. Retry microphone to continue capture.");
            co_return;
        }
    }
    statusMessage.set(systemAudioFailed ? "System audio could not resume. Recording microphone only." : recordingStatusMessage());
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::announceResumedTiming(AudioSource source)
{
    std::exception_ptr failure;
    try {
        auto timing = sendNativeStreamTimingControl(source, false);
        co_await std::move(timing);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const auto reason = "resume timing failed: " + runtime::describeFailure(failure, "unknown error");
    if (source == AudioSource::microphone)
        microphoneSocket_->recoverMicrophoneWebSocket(reason);
    else
        systemAudio_->recoverSystemAudioWebSocket(reason);
}

std::vector<std::filesystem::path> LiveTranscriptionViewModel::backupFoldersToDelete() const
{
    std::vector<std::filesystem::path> folders;
    if (auto folder = recordingBackupFolder())
        folders.push_back(std::move(*folder));
    if (systemAudioState()) {
        if (const auto file = systemAudio_->recording().recorderFile())
            folders.push_back(file->parent_path());
        if (const auto& paused = systemAudio_->recording().pausedBackupDirectory)
            folders.push_back(*paused);
    }
    // Only a recording's own folder goes, never what a path around it names.
    std::erase_if(folders, [](const std::filesystem::path& folder) {
        return folder.parent_path().filename() != "Recordings";
    });
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::cancelActiveRecording()
{
    if (!isRecording.get())
        co_return;
    std::vector<std::string> meetingIds;
    for (const auto& id : {microphoneMeetingId.get(), systemAudioMeetingId.get()})
        if (id)
            meetingIds.push_back(*id);
    const auto resumedMeeting = recordingMode == RecordingMode::resume ? resumedFromMeetingId : std::nullopt;
    const auto folders = backupFoldersToDelete();
    stopRecording(false);
    // Until the reset below has run, no start begins and the window says why.
    cancelling_ = true;
    struct Cancelling {
        bool& flag;
        ~Cancelling() { flag = false; }
    } cancelling{cancelling_};
    statusMessage.set("Canceling recording...");
    hasRecordedAudio.set(false);
    hasTranscription.set(false);
    postProcessing_->lastRetranscribeCheckpointByMeeting.clear();
    // The writer lets go of its file before the folder goes.
    if (microphoneBackup_)
        microphoneBackup_->finish();
    microphoneBackup_.reset();
    // Audio left on disk counts as audio not deleted, as a refused discard does.
    bool somethingKept = false;
    for (const auto& folder : folders)
        if (auto removed = platform::environment().fileSystem->removeItem(folder); !removed) {
            somethingKept = true;
            DevLogger::shared().error(fmt::format("Failed to delete canceled system-audio backup {}: {}", folder.string(),
                                                  removed.error().description),
                                      logContext);
        }
    for (const auto& id : meetingIds) {
        std::exception_ptr failure;
        try {
            auto discard = discardMeetingRecording(client(), id);
            co_await std::move(discard);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (failure) {
            somethingKept = true;
            DevLogger::shared().error(fmt::format("Failed to discard canceled recording {}: {}", id,
                                                  runtime::describeFailure(failure, "unknown error")),
                                      logContext);
        }
    }
    if (resumedMeeting) {
        auto history = loadMeetingHistory();
        co_await std::move(history);
        auto select = selectMeeting(*resumedMeeting);
        co_await std::move(select);
    } else {
        auto fresh = startNewMeeting();
        co_await std::move(fresh);
    }
    statusMessage.set(somethingKept ? "Recording canceled, but some audio could not be deleted" : "Recording canceled");
}

void LiveTranscriptionViewModel::setSessionLiveTranscriptionEnabled(bool enabled)
{
    liveTranscriptionSelectionTouched = true;
    if (enabled == sessionLiveTranscriptionEnabled.get())
        return;
    sessionLiveTranscriptionEnabled.set(enabled);
    if (isRecording.get()) {
        if (!enabled)
            liveTranscriptionWasDisabledThisPart = true;
        sendControlToActiveSockets(LiveSocketMessages::liveTranscription(enabled));
        statusMessage.set(recordingStatusMessage());
        return;
    }
    if (enabled) {
        if (transcriptionState.get() != TranscriptionState::loadingModels)
            startLiveModelPreparation();
        return;
    }
    if (transcriptionState.get() == TranscriptionState::loadingModels)
        transcriptionState.set(TranscriptionState::idle);
    statusMessage.set("Ready to record (live transcription off)");
}

void LiveTranscriptionViewModel::startLiveModelPreparation()
{
    // Loading at once, so that a second switch does not start a second load.
    transcriptionState.set(TranscriptionState::loadingModels);
    statusMessage.set("Loading models...");
    tasks_.spawn("live model preparation", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
        auto self = weak.lock();
        if (!self)
            co_return;
        auto prepare = self->prepareLiveTranscriptionModels();
        self.reset();
        co_await std::move(prepare);
    }(weak_from_this()));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::prepareLiveTranscriptionModels()
{
    transcriptionState.set(TranscriptionState::loadingModels);
    statusMessage.set("Loading models...");
    // Run with no owner: the recorder may be gone once the backend answered.
    const auto owner = weak_from_this();
    auto preinitialize = preinitializeBackendModels();
    co_await std::move(preinitialize);
    if (owner.expired())
        co_return;
    if (isRecording.get())
        statusMessage.set(recordingStatusMessage());
    else if (!sessionLiveTranscriptionEnabled.get())
        statusMessage.set("Ready to record (live transcription off)");
}

void LiveTranscriptionViewModel::setSessionLiveEngineOverride(std::optional<std::string> engine)
{
    if (isRecording.get())
        return;
    if (engine && !liveEngineChoices.contains(*engine))
        return;
    sessionLiveEngineOverride.set(std::move(engine));
}

void LiveTranscriptionViewModel::handleLiveTranscriptionUnavailable()
{
    if (!isRecording.get() || !sessionLiveTranscriptionEnabled.get())
        return;
    sessionLiveTranscriptionEnabled.set(false);
    liveTranscriptionWasDisabledThisPart = true;
    sendControlToActiveSockets(LiveSocketMessages::liveTranscription(false));
    statusMessage.set("Live transcription unavailable; recording continues");
}

} // namespace nuvlo::meeting
