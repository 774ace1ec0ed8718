#include "App/Meeting/Bridge/MeetingBridgePublisher.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::meeting {

void MeetingBridgePublisher::observe()
{
    configureStreamingObservation();
    observeChangeSignal();
    observeEnvironment();
    observeLevels();
}

void MeetingBridgePublisher::observeChangeSignal()
{
    // Delivered one turn after the signal, then queued once more: every signal reconciles two
    // turns later, after the transcript's own handler.
    cancellables_.push_back(viewModel_->objectWillChange.subscribe([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->runLater(2, "reconcile after a change", &MeetingBridgePublisher::reconcile);
    }));
}

void MeetingBridgePublisher::observeEnvironment()
{
    cancellables_.push_back(DateDisplayPreferenceStore::shared().style().subscribeToChanges(
        [weak = weak_from_this()](const DateDisplayStyle&) {
            if (auto self = weak.lock())
                self->runLater(1, "reconcile after a date style change", &MeetingBridgePublisher::reconcile);
        }));
    cancellables_.push_back(platform::environment().notifications->addObserver(
        platform::ProcessInfo::thermalStateDidChangeNotification, [weak = weak_from_this()](const platform::Notification&) {
            if (auto self = weak.lock())
                self->runLater(1, "reconcile after a thermal state change", &MeetingBridgePublisher::reconcile);
        }));
}

void MeetingBridgePublisher::observeLevels()
{
    // Each level update sends the pair as it stands then.
    const auto levelChanged = [weak = weak_from_this()](const float&) {
        if (auto self = weak.lock())
            self->tasks_.spawn("meter", [](Weak weak, MeetingMeterPayload payload) -> boost::asio::awaitable<void> {
                auto executor = co_await boost::asio::this_coro::executor;
                co_await boost::asio::post(executor, boost::asio::use_awaitable);
                if (auto self = weak.lock())
                    self->publishMeter(payload);
            }(weak, self->currentLevels()));
    };
    cancellables_.push_back(viewModel_->microphoneAudioLevelSubject.subscribeToChanges(levelChanged));
    cancellables_.push_back(viewModel_->systemAudioLevelSubject.subscribeToChanges(levelChanged));
    // Both levels hold a value from the start: the first pair goes out right after creation.
    levelChanged(0.0f);
}

void MeetingBridgePublisher::runLater(int turns, const char* name, void (MeetingBridgePublisher::*step)())
{
    tasks_.spawn(name, afterTurns(weak_from_this(), turns, step));
}

boost::asio::awaitable<void> MeetingBridgePublisher::afterTurns(Weak weak, int turns, void (MeetingBridgePublisher::*step)())
{
    auto executor = co_await boost::asio::this_coro::executor;
    for (int turn = 0; turn < turns; ++turn)
        co_await boost::asio::post(executor, boost::asio::use_awaitable);
    if (auto self = weak.lock())
        (self.get()->*step)();
}

} // namespace nuvlo::meeting
