// System-audio recording: the two starts (one application, or the whole output), each with a new
// backup folder, the stop, the suspension that keeps the folder for the resume, and the fall-back
// to the microphone when the application's recorder fails.
#include <algorithm>
#include <cmath>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/RecordingBackupLocation.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/AudioProcessing/ProcessTap.h"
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
    systemAudioLevelSubject.set(0);
    systemAudioRecording_->startProcessTapRecorder(tap, systemAudioBackupFileURL(folder, tap->process().name));
}

void LiveTranscriptionViewModel::startGlobalOutputRecorder(const std::filesystem::path& folder)
{
    const auto file = systemAudioBackupFileURL(folder, systemOutputBaseName);
    systemAudioLevelSubject.set(0);
    systemAudioRecording_->startGlobalOutputRecorder(file);
}

void LiveTranscriptionViewModel::resetSystemAudioMeter()
{
    systemAudioRecording_->resetMeter();
    systemAudioLevelSubject.set(0);
}

void LiveTranscriptionViewModel::stopSystemAudioRecording(SystemAudioRecording& recording, std::function<void()> stopped)
{
    if (!systemAudioState_) {
        stopped();
        return;
    }
    auto& state = *systemAudioState_;
    recording.stopRecorders(std::move(stopped));
    if (auto tap = std::exchange(state.processTap, nullptr))
        tap->invalidate();
    recording.pausedBackupDirectory.reset();
    recording.pausedProcess.reset();
    state.systemAudioLevel.set(0);
    resetSystemAudioMeter();
    setSystemAudioState(systemAudioState_);
}

void LiveTranscriptionViewModel::suspendSystemAudioCapture()
{
    if (!systemAudioState_)
        return;
    auto& state = *systemAudioState_;
    auto& recording = *systemAudioRecording_;
    const auto file = recording.recorderFile();
    if (!file)
        return;
    recording.pausedBackupDirectory = file->parent_path();
    recording.pausedProcess.reset();
    if (recording.processTapRecorder() && state.processTap)
        recording.pausedProcess = state.processTap->process();
    recording.stopRecorders();
    // Left in place: an invalidated tap counts as not activated and the next start discards it.
    if (state.processTap)
        state.processTap->invalidate();
    state.systemAudioLevel.set(0);
    resetSystemAudioMeter();
}

void LiveTranscriptionViewModel::resumeSystemAudioCapture()
{
    auto& recording = *systemAudioRecording_;
    if (!systemAudioState_ || !recording.pausedBackupDirectory)
        return;
    auto& state = *systemAudioState_;
    const auto folder = *std::exchange(recording.pausedBackupDirectory, std::nullopt);
    const auto process = std::exchange(recording.pausedProcess, std::nullopt);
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
    systemAudioRecording_->stopRecorders();
    if (auto tap = std::exchange(state.processTap, nullptr))
        tap->invalidate();
    systemAudioRecording_->cancelSocket();
    state.systemAudioLevel.set(0);
    resetSystemAudioMeter();
    statusMessage.set("Recording microphone only. " + message);
}

} // namespace nuvlo::meeting
