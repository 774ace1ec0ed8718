// System-audio recording: the two starts (one application, or the whole output), each with a new
// backup folder, the stop, the suspension that keeps the folder for the resume, and the fall-back
// to the microphone when the application's recorder fails.
#include <algorithm>
#include <cmath>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/LiveTranscriptionConstants.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/RecordingBackupLocation.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/SystemAudioSession.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "App/Meeting/Recorder/SystemAudioValues.h"
#include "Platform/FileSystem.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/ProcessTap.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::meeting {

namespace {

constexpr const char* systemOutputBaseName = "SystemAudio";

// Starts a recorder on the backup file reserved for it. One that cannot start keeps no backup:
// the file goes again, empty or of no frames, and so does its folder when nothing else is in it.
template <typename Start>
void startOnReservedBackup(const std::filesystem::path& file, Start start)
{
    try {
        start(file);
    } catch (...) {
        auto& files = *platform::environment().fileSystem;
        (void)files.removeItem(file);
        if (const auto left = files.contentsOfDirectory(file.parent_path()); left && left.value().empty())
            (void)files.removeItem(file.parent_path());
        throw;
    }
}

} // namespace

std::string MeetingSystemAudio::safeBackupBaseName(const std::string& baseName)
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

std::filesystem::path MeetingSystemAudio::systemAudioBackupFileURL(const std::filesystem::path& folder,
                                                                          const std::string& baseName)
{
    return RecordingBackupLocation::fileURL(folder, safeBackupBaseName(baseName));
}

boost::asio::awaitable<std::optional<std::string>> MeetingSystemAudio::connectSystemAudioForRecording()
{
    if (!state_)
        co_return std::nullopt;
    if (values_.systemAudioCaptureMode.get() == SystemAudioCaptureMode::globalOutput) {
        try {
            auto start = startGlobalSystemAudioRecording();
            co_await std::move(start);
        } catch (const std::exception& error) {
            if (!session_.captureFacts().microphoneEnabled)
                throw;
            co_return std::string("Recording microphone only. System audio could not start: ") + error.what();
        }
        co_return std::nullopt;
    }
    if (values_.systemAudioCaptureMode.get() == SystemAudioCaptureMode::selectedProcess && state_->selectedAudioProcess.get()) {
        auto start = startSystemAudioRecording();
        co_await std::move(start);
    }
    co_return std::nullopt;
}

boost::asio::awaitable<void> MeetingSystemAudio::startSystemAudioRecording()
{
    auto& state = *state_;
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
    auto timing = session_.sendNativeStreamTimingControl(AudioSource::systemAudio, true);
    co_await std::move(timing);
    startProcessTapRecorder(tap, RecordingBackupLocation::makeFolder());
}

boost::asio::awaitable<void> MeetingSystemAudio::startGlobalSystemAudioRecording()
{
    if (!systemSupportsTaps())
        throw audio::TextError("Global system output capture requires macOS 14.2 or later");
    auto connect = startSystemAudioWebSocketConnection(LiveTranscriptionConstants::systemAudioSourceName);
    co_await std::move(connect);
    auto timing = session_.sendNativeStreamTimingControl(AudioSource::systemAudio, true);
    co_await std::move(timing);
    startGlobalOutputRecorder(RecordingBackupLocation::makeFolder());
}

void MeetingSystemAudio::startProcessTapRecorder(const std::shared_ptr<audio::ProcessTap>& tap,
                                                         const std::filesystem::path& folder)
{
    values_.systemAudioLevelSubject.set(0);
    startOnReservedBackup(systemAudioBackupFileURL(folder, tap->process().name),
                          [&](const std::filesystem::path& file) { recording_->startProcessTapRecorder(tap, file); });
}

void MeetingSystemAudio::startGlobalOutputRecorder(const std::filesystem::path& folder)
{
    const auto file = systemAudioBackupFileURL(folder, systemOutputBaseName);
    values_.systemAudioLevelSubject.set(0);
    startOnReservedBackup(file,
                          [&](const std::filesystem::path& reserved) { recording_->startGlobalOutputRecorder(reserved); });
}

void MeetingSystemAudio::resetSystemAudioMeter()
{
    recording_->resetMeter();
    values_.systemAudioLevelSubject.set(0);
}

void MeetingSystemAudio::stopSystemAudioRecording(SystemAudioRecording& recording, std::function<void()> stopped)
{
    if (!state_) {
        stopped();
        return;
    }
    auto& state = *state_;
    recording.stopRecorders(std::move(stopped));
    if (auto tap = std::exchange(state.processTap, nullptr))
        tap->invalidate();
    recording.pausedBackupDirectory.reset();
    recording.pausedProcess.reset();
    state.systemAudioLevel.set(0);
    resetSystemAudioMeter();
    setSystemAudioState(state_);
}

void MeetingSystemAudio::suspendSystemAudioCapture()
{
    if (!state_)
        return;
    auto& state = *state_;
    auto& recording = *recording_;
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

void MeetingSystemAudio::resumeSystemAudioCapture()
{
    auto& recording = *recording_;
    if (!state_ || !recording.pausedBackupDirectory)
        return;
    auto& state = *state_;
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

void MeetingSystemAudio::handleSelectedProcessRecorderFailure(const std::string& message)
{
    auto& state = *state_;
    recording_->stopRecorders();
    if (auto tap = std::exchange(state.processTap, nullptr))
        tap->invalidate();
    recording_->cancelSocket();
    state.systemAudioLevel.set(0);
    resetSystemAudioMeter();
    session_.showStatusMessage("Recording microphone only. " + message);
}

} // namespace nuvlo::meeting
