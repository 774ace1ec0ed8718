// System-audio sources: the list offered while nothing is chosen, refreshed every second on the
// clock; the choice of an application and the tap prepared for it.
#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/AudioProcessController.h"
#include "Services/AudioProcessing/ProcessTap.h"

namespace nuvlo::meeting {

void LiveTranscriptionViewModel::setSystemAudioState(std::shared_ptr<SystemAudioState> state)
{
    systemAudioState_ = std::move(state);
    observeSystemAudioState();
}

void LiveTranscriptionViewModel::observeSystemAudioState()
{
    systemAudioStateObservers_.clear();
    if (!systemAudioState_)
        return;
    systemAudioStateObservers_.push_back(systemAudioState_->availableAudioProcesses.subscribe(
        [weak = weak_from_this()](const std::vector<audio::AudioProcessGroup>& groups) {
            if (auto self = weak.lock())
                self->availableAudioProcesses.set(groups);
        }));
    systemAudioStateObservers_.push_back(systemAudioState_->selectedAudioProcess.subscribe(
        [weak = weak_from_this()](const std::optional<audio::AudioProcess>& process) {
            if (auto self = weak.lock())
                self->selectedAudioProcessChanged(process);
        }));
}

void LiveTranscriptionViewModel::selectedAudioProcessChanged(const std::optional<audio::AudioProcess>& process)
{
    if (!process) {
        if (!processObserver_ && isSystemAudioAvailable.get() && !isCleaningUp)
            setupProcessGroupTimer();
        return;
    }
    const auto& tap = systemAudioState_->processTap;
    if (!isRecording.get() && !(tap && tap->process().id == process->id))
        setupSystemAudioTap(*process);
    if (processObserver_)
        tasks_.cancel(*processObserver_);
    processObserver_.reset();
}

void LiveTranscriptionViewModel::setupSystemAudio()
{
    if (!systemAudioState_ || !systemAudioState_->audioProcessController)
        return;
    systemAudioState_->audioProcessController->activate();
    systemAudioState_->updateAvailableProcesses(systemAudioState_->audioProcessController->processGroups());
    setupProcessGroupTimer();
}

void LiveTranscriptionViewModel::setupProcessGroupTimer()
{
    if (isCleaningUp)
        return;
    if (processObserver_)
        tasks_.cancel(*processObserver_);
    processObserver_ = tasks_.spawn("process list refresh", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
        auto next = runtime::Runtime::current().clock().now();
        while (true) {
            next += std::chrono::seconds(int(processGroupRefreshSeconds));
            if (!co_await runtime::sleepUntil(next))
                co_return;
            auto self = weak.lock();
            if (!self)
                co_return;
            if (self->isCleaningUp)
                continue;
            if (const auto& state = self->systemAudioState_; state && state->audioProcessController)
                state->updateAvailableProcesses(state->audioProcessController->processGroups());
        }
    }(weak_from_this()));
}

void LiveTranscriptionViewModel::setSelectedAudioProcess(std::optional<audio::AudioProcess> process)
{
    if (process)
        systemAudioCaptureMode.set(SystemAudioCaptureMode::selectedProcess);
    if (systemAudioState_)
        systemAudioState_->setSelectedProcess(std::move(process));
}

void LiveTranscriptionViewModel::setupSystemAudioTap(const audio::AudioProcess& process)
{
    if (!systemAudioState_)
        return;
    systemAudioState_->processTap = std::make_shared<audio::ProcessTap>(process, false);
    systemAudioState_->processTap->activate();
}

} // namespace nuvlo::meeting
