// The meeting's system-audio side: the source list, the chosen application with the tap prepared
// for it, and the level shown. Main thread only; a new choice and a restored one are published on
// a later turn of the main executor.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Runtime/Observable.h"
#include "Services/AudioProcessing/AudioProcess.h"
#include "Services/AudioProcessing/AudioProcessGroup.h"

namespace nuvlo::audio {
class AudioProcessController;
class ProcessTap;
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
    std::optional<std::int32_t> lastSelectedProcessId;

    // Publishes the list and restores a remembered choice that it holds.
    void updateAvailableProcesses(std::vector<audio::AudioProcessGroup> groups);
    void setSelectedProcess(std::optional<audio::AudioProcess> process);

private:
    SystemAudioState();
    void publishSelection(std::optional<audio::AudioProcess> process);
};

} // namespace nuvlo::meeting
