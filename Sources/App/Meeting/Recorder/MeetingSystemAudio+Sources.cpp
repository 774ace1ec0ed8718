// System-audio sources: the list offered while nothing is chosen, refreshed every second on the
// clock; the choice of an application and the tap prepared for it.
#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionConstants.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/SystemAudioSession.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "App/Meeting/Recorder/SystemAudioValues.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/AudioProcessController.h"
#include "Services/AudioProcessing/ProcessTap.h"

namespace nuvlo::meeting {

void MeetingSystemAudio::setSystemAudioState(std::shared_ptr<SystemAudioState> state)
{
    state_ = std::move(state);
    observeSystemAudioState();
}

void MeetingSystemAudio::observeSystemAudioState()
{
    stateObservers_.clear();
    if (!state_)
        return;
    stateObservers_.push_back(state_->availableAudioProcesses.subscribe(
        [weak = weak_from_this()](const std::vector<audio::AudioProcessGroup>& groups) {
            if (auto self = weak.lock())
                self->values_.availableAudioProcesses.set(groups);
        }));
    stateObservers_.push_back(state_->selectedAudioProcess.subscribe(
        [weak = weak_from_this()](const std::optional<audio::AudioProcess>& process) {
            if (auto self = weak.lock())
                self->selectedAudioProcessChanged(process);
        }));
}

void MeetingSystemAudio::selectedAudioProcessChanged(const std::optional<audio::AudioProcess>& process)
{
    if (!process) {
        if (!processObserver_ && values_.isSystemAudioAvailable.get() && !session_.captureFacts().isCleaningUp)
            setupProcessGroupTimer();
        return;
    }
    const auto& tap = state_->processTap;
    if (!session_.captureFacts().isRecording && !(tap && tap->process().id == process->id))
        setupSystemAudioTap(*process);
    cancelProcessGroupTimer();
}

void MeetingSystemAudio::setupSystemAudio()
{
    if (!state_ || !state_->audioProcessController)
        return;
    state_->audioProcessController->activate();
    state_->updateAvailableProcesses(state_->audioProcessController->processGroups());
    setupProcessGroupTimer();
}

void MeetingSystemAudio::setupProcessGroupTimer()
{
    if (session_.captureFacts().isCleaningUp)
        return;
    cancelProcessGroupTimer();
    processObserver_ = session_.recorderTasks().spawn("process list refresh", [](std::weak_ptr<MeetingSystemAudio> weak) -> boost::asio::awaitable<void> {
        auto next = runtime::Runtime::current().clock().now();
        while (true) {
            next += std::chrono::seconds(int(LiveTranscriptionConstants::processGroupRefreshSeconds));
            if (!co_await runtime::sleepUntil(next))
                co_return;
            auto self = weak.lock();
            if (!self)
                co_return;
            if (self->session_.captureFacts().isCleaningUp)
                continue;
            if (const auto& state = self->state_; state && state->audioProcessController)
                state->updateAvailableProcesses(state->audioProcessController->processGroups());
        }
    }(weak_from_this()));
}

void MeetingSystemAudio::cancelProcessGroupTimer()
{
    if (processObserver_)
        session_.recorderTasks().cancel(*processObserver_);
    processObserver_.reset();
}

void MeetingSystemAudio::setSelectedAudioProcess(std::optional<audio::AudioProcess> process)
{
    if (process)
        values_.systemAudioCaptureMode.set(SystemAudioCaptureMode::selectedProcess);
    if (state_)
        state_->setSelectedProcess(std::move(process));
}

void MeetingSystemAudio::setupSystemAudioTap(const audio::AudioProcess& process)
{
    if (!state_)
        return;
    state_->processTap = std::make_shared<audio::ProcessTap>(process, false);
    state_->processTap->activate();
}

} // namespace nuvlo::meeting
