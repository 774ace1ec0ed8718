#include "App/Meeting/Recorder/SystemAudioState.h"

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/AudioProcessController.h"
#include "Services/AudioProcessing/ProcessTap.h"

namespace nuvlo::meeting {

std::shared_ptr<SystemAudioState> SystemAudioState::make()
{
    return std::shared_ptr<SystemAudioState>(new SystemAudioState());
}

SystemAudioState::SystemAudioState()
    : audioProcessController(std::make_shared<audio::AudioProcessController>())
{
}

SystemAudioState::~SystemAudioState() = default;

void SystemAudioState::updateAvailableProcesses(std::vector<audio::AudioProcessGroup> groups)
{
    availableAudioProcesses.set(groups);
    if (selectedAudioProcess.get() || !lastSelectedProcessId)
        return;
    for (const auto& group : groups)
        for (const auto& process : group.processes)
            if (process.id == *lastSelectedProcessId) {
                publishSelection(process);
                return;
            }
}

void SystemAudioState::setSelectedProcess(std::optional<audio::AudioProcess> process)
{
    lastSelectedProcessId = process ? std::optional<std::int32_t>(process->id) : std::nullopt;
    publishSelection(std::move(process));
}

void SystemAudioState::publishSelection(std::optional<audio::AudioProcess> process)
{
    boost::asio::post(runtime::Runtime::current().mainExecutor(),
                      [self = shared_from_this(), process = std::move(process)] { self->selectedAudioProcess.set(process); });
}

} // namespace nuvlo::meeting
