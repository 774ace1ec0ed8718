// System-audio recording: the two starts (one application, or the whole output), each with a new
// backup folder, the stop, the suspension that keeps the folder for the resume, and the fall-back
// to the microphone when the application's recorder fails.
#include <algorithm>
#include <cmath>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/RecordingBackupLocation.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/AudioProcessing/ProcessTap.h"
#include "Services/AudioProcessing/ProcessTapRecorder.h"
#include "Services/AudioProcessing/SystemOutputTap.h"
#include "Services/AudioProcessing/SystemOutputTapRecorder.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::meeting {

namespace {

constexpr const char* systemOutputBaseName = "SystemAudio";

} // namespace

std::string LiveTranscriptionViewModel::safeBackupBaseName(const std::string& baseName)
{
    // An application's name must not lead the file out of its folder, nor hide it.
    std::string safe;
    for (char character : baseName) {
        const auto byte = static_cast<unsigned char>(character);
        safe.push_back(character == '/' || character == '\\' || byte < 0x20 || byte == 0x7F ? '_' : character);
    }
    safe.erase(0, safe.find_first_not_of('.'));
    return safe.empty() ? systemOutputBaseName : safe;
}

std::filesystem::path LiveTranscriptionViewModel::systemAudioBackupFileURL(const std::filesystem::path& folder,
                                                                          const std::string& baseName)
{
    return RecordingBackupLocation::fileURL(folder, safeBackupBaseName(baseName));
}

boost::asio::awaitable<std::optional<std::string>> LiveTranscriptionViewModel::connectSystemAudioForRecording()
{
    if (!systemAudioState_)
        co_return std::nullopt;
    if (systemAudioCaptureMode.get() == SystemAudioCaptureMode::globalOutput) {
        std::exception_ptr failure;
        try {
            auto start = startGlobalSystemAudioRecording();
            co_await std::move(start);
        } catch (const std::exception& error) {
            if (!enableMicrophone.get())
                throw;
            co_return std::string("Recording microphone only. System audio could not start: ") + error.what();
        }
        co_return std::nullopt;
    }
    if (systemAudioCaptureMode.get() == SystemAudioCaptureMode::selectedProcess && systemAudioState_->selectedAudioProcess.get()) {
        auto start = startSystemAudioRecording();
        co_await std::move(start);
    }
    co_return std::nullopt;
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::startSystemAudioRecording()
{
    auto& state = *systemAudioState_;
    const auto& selected = state.selectedAudioProcess.get();
    if (state.processTap && selected && state.processTap->process().id != selected->id) {
        state.processTap->invalidate();
        state.processTap.reset();
    } else if (state.processTap && !state.processTap->activated()) {
        state.processTap.reset();
    }
    if (!state.processTap) {
        if (!selected)
            throw AudioError(AudioError::Kind::engineSetupFailed);
        setupSystemAudioTap(*selected);
        if (!state.processTap)
            throw AudioError(AudioError::Kind::engineSetupFailed);
    }
    const auto tap = state.processTap;
    auto connect = startSystemAudioWebSocketConnection(tap->process().name);
    co_await std::move(connect);
    auto timing = sendNativeStreamTimingControl(AudioSource::systemAudio, true);
    co_await std::move(timing);
    startProcessTapRecorder(tap, RecordingBackupLocation::makeFolder());
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::startGlobalSystemAudioRecording()
{
    if (!systemSupportsTaps())
        throw audio::TextError("Global system output capture requires macOS 14.2 or later");
    auto connect = startSystemAudioWebSocketConnection(systemAudioSourceName);
    co_await std::move(connect);
    auto timing = sendNativeStreamTimingControl(AudioSource::systemAudio, true);
    co_await std::move(timing);
    startGlobalOutputRecorder(RecordingBackupLocation::makeFolder());
}

void LiveTranscriptionViewModel::startProcessTapRecorder(const std::shared_ptr<audio::ProcessTap>& tap,
                                                         const std::filesystem::path& folder)
{
    auto& state = *systemAudioState_;
    auto recorder = std::make_shared<audio::ProcessTapRecorder>(systemAudioBackupFileURL(folder, tap->process().name), tap);
    state.processTapRecorder = recorder;
    recorder->setOnAudioDataAvailable([sender = std::weak_ptr<SystemAudioChunkSender>(systemAudioSender_)](const std::string& bytes) {
        if (auto self = sender.lock())
            self->submit(std::make_shared<const std::string>(bytes));
    });
    recorder->setOnRecordingFailure([weak = weak_from_this(), current = std::weak_ptr<audio::ProcessTapRecorder>(recorder)](const std::string& message) {
        auto self = weak.lock();
        if (!self || !self->systemAudioState_)
            return;
        // A report from a recorder that was replaced since changes nothing.
        if (self->systemAudioState_->processTapRecorder != current.lock())
            return;
        self->handleSelectedProcessRecorderFailure(message);
    });
    resetSystemAudioMeter();
    observeRecorderLevel(recorder->audioLevel());
    recorder->start();
}

void LiveTranscriptionViewModel::startGlobalOutputRecorder(const std::filesystem::path& folder)
{
    auto& state = *systemAudioState_;
    const auto file = systemAudioBackupFileURL(folder, systemOutputBaseName);
    state.globalOutputTap = std::make_shared<audio::SystemOutputTap>();
    state.globalOutputTap->activate();
    if (const auto& error = state.globalOutputTap->errorMessage())
        throw audio::TextError(*error);
    auto recorder = std::make_shared<audio::SystemOutputTapRecorder>(file, state.globalOutputTap);
    state.globalOutputRecorder = recorder;
    recorder->setOnAudioDataAvailable([sender = std::weak_ptr<SystemAudioChunkSender>(systemAudioSender_)](const std::string& bytes) {
        if (auto self = sender.lock())
            self->submit(std::make_shared<const std::string>(bytes));
    });
    resetSystemAudioMeter();
    observeRecorderLevel(recorder->audioLevel());
    recorder->start();
}

void LiveTranscriptionViewModel::resetSystemAudioMeter()
{
    systemAudioState_->meterState.reset();
    systemAudioLevelSubject.set(0);
}

void LiveTranscriptionViewModel::observeRecorderLevel(runtime::Observable<float>& level)
{
    systemAudioState_->systemAudioLevelObserver = level.subscribeToChanges([weak = weak_from_this()](float value) {
        auto self = weak.lock();
        if (!self || !self->systemAudioState_)
            return;
        auto& state = *self->systemAudioState_;
        state.systemAudioLevel.set(value);
        self->systemAudioLevelSubject.set(std::clamp(state.meterState.filteredLevel(value), 0.0f, 1.0f));
    });
}

void LiveTranscriptionViewModel::stopSystemAudioRecording(std::function<void()> stopped)
{
    if (!systemAudioState_) {
        stopped();
        return;
    }
    auto& state = *systemAudioState_;
    // At most one of the two records.
    if (auto recorder = std::exchange(state.processTapRecorder, nullptr))
        recorder->stop(std::exchange(stopped, {}));
    if (auto recorder = std::exchange(state.globalOutputRecorder, nullptr))
        recorder->stop(std::exchange(stopped, {}));
    if (stopped)
        stopped();
    state.systemAudioLevelObserver.cancel();
    if (auto tap = std::exchange(state.processTap, nullptr))
        tap->invalidate();
    if (auto tap = std::exchange(state.globalOutputTap, nullptr))
        tap->invalidate();
    state.pausedBackupDirectory.reset();
    state.pausedProcess.reset();
    state.systemAudioLevel.set(0);
    resetSystemAudioMeter();
    setSystemAudioState(systemAudioState_);
}

void LiveTranscriptionViewModel::suspendSystemAudioCapture()
{
    if (!systemAudioState_)
        return;
    auto& state = *systemAudioState_;
    std::optional<std::filesystem::path> file;
    if (state.processTapRecorder)
        file = state.processTapRecorder->fileURL();
    else if (state.globalOutputRecorder)
        file = state.globalOutputRecorder->fileURL();
    if (!file)
        return;
    state.pausedBackupDirectory = file->parent_path();
    state.pausedProcess.reset();
    if (state.processTapRecorder && state.processTap)
        state.pausedProcess = state.processTap->process();
    if (auto recorder = std::exchange(state.processTapRecorder, nullptr))
        recorder->stop();
    // Left in place: an invalidated tap counts as not activated and the next start discards it.
    if (state.processTap)
        state.processTap->invalidate();
    if (auto recorder = std::exchange(state.globalOutputRecorder, nullptr))
        recorder->stop();
    if (auto tap = std::exchange(state.globalOutputTap, nullptr))
        tap->invalidate();
    state.systemAudioLevelObserver.cancel();
    state.systemAudioLevel.set(0);
    resetSystemAudioMeter();
}

void LiveTranscriptionViewModel::resumeSystemAudioCapture()
{
    if (!systemAudioState_ || !systemAudioState_->pausedBackupDirectory)
        return;
    auto& state = *systemAudioState_;
    const auto folder = *std::exchange(state.pausedBackupDirectory, std::nullopt);
    const auto process = std::exchange(state.pausedProcess, std::nullopt);
    if (!process) {
        startGlobalOutputRecorder(folder);
        return;
    }
    setupSystemAudioTap(*process);
    if (!state.processTap || !state.processTap->activated())
        throw AudioError(AudioError::Kind::engineSetupFailed);
    startProcessTapRecorder(state.processTap, folder);
}

void LiveTranscriptionViewModel::handleSelectedProcessRecorderFailure(const std::string& message)
{
    auto& state = *systemAudioState_;
    if (auto recorder = std::exchange(state.processTapRecorder, nullptr))
        recorder->stop();
    state.systemAudioLevelObserver.cancel();
    if (auto tap = std::exchange(state.processTap, nullptr))
        tap->invalidate();
    closeSystemAudioSocket();
    state.systemAudioLevel.set(0);
    resetSystemAudioMeter();
    statusMessage.set("Recording microphone only. " + message);
}

} // namespace nuvlo::meeting
