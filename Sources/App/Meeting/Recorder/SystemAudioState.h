// The meeting's system-audio side: the source list and the chosen application, the taps and
// recorders of a capture, the meter and what a suspension remembers. Main thread only; a new
// choice and a restored one are published on a later turn of the main executor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "App/Meeting/Recorder/SystemAudioMeterState.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Services/AudioProcessing/AudioProcess.h"
#include "Services/AudioProcessing/AudioProcessGroup.h"

namespace nuvlo::audio {
class AudioProcessController;
class ProcessTap;
class ProcessTapRecorder;
class SystemOutputTap;
class SystemOutputTapRecorder;
} // namespace nuvlo::audio

namespace nuvlo::meeting {

class SystemAudioState : public std::enable_shared_from_this<SystemAudioState> {
public:
    static std::shared_ptr<SystemAudioState> make();
    ~SystemAudioState();

    runtime::Observable<std::optional<audio::AudioProcess>> selectedAudioProcess;
    runtime::Observable<std::vector<audio::AudioProcessGroup>> availableAudioProcesses;
    runtime::Observable<float> systemAudioLevel{0.0f};

    std::shared_ptr<audio::AudioProcessController> audioProcessController;
    std::shared_ptr<audio::ProcessTap> processTap;
    std::shared_ptr<audio::ProcessTapRecorder> processTapRecorder;
    std::shared_ptr<audio::SystemOutputTap> globalOutputTap;
    std::shared_ptr<audio::SystemOutputTapRecorder> globalOutputRecorder;
    SystemAudioMeterState meterState;
    runtime::Subscription systemAudioLevelObserver;
    std::optional<std::filesystem::path> pausedBackupDirectory;
    std::optional<audio::AudioProcess> pausedProcess;
    std::optional<std::int32_t> lastSelectedProcessId;

    // Publishes the list and restores a remembered choice that it holds.
    void updateAvailableProcesses(std::vector<audio::AudioProcessGroup> groups);
    void setSelectedProcess(std::optional<audio::AudioProcess> process);

private:
    SystemAudioState();
    void publishSelection(std::optional<audio::AudioProcess> process);
};

} // namespace nuvlo::meeting
