#include "App/StartupLoading/StartupLoadingViewModel.h"

#include <chrono>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"

namespace nuvlo {

namespace {

runtime::Duration seconds(double value)
{
    return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(value));
}

runtime::TimePoint now() { return runtime::Runtime::current().clock().now(); }

} // namespace

std::shared_ptr<StartupLoadingViewModel> StartupLoadingViewModel::make(StatusFetcher fetchStatus)
{
    return std::shared_ptr<StartupLoadingViewModel>(
        new StartupLoadingViewModel(std::move(fetchStatus)));
}

StartupLoadingViewModel::StartupLoadingViewModel(StatusFetcher fetchStatus)
    : fetchStatus_(std::move(fetchStatus))
{
}

void StartupLoadingViewModel::startMonitoring()
{
    if (monitoringTimer_ != 0)
        tasks_.cancel(monitoringTimer_);
    std::weak_ptr<StartupLoadingViewModel> weak = weak_from_this();
    monitoringTimer_ = tasks_.spawn("startup status poll", [](std::weak_ptr<StartupLoadingViewModel> weak) -> boost::asio::awaitable<void> {
        for (;;) {
            const bool elapsed = co_await runtime::sleepFor(seconds(0.5));
            auto self = weak.lock();
            if (!elapsed || !self)
                co_return;
            self->tasks_.spawn("startup status request", self->fetchAndUpdateStatus());
        }
    }(weak));
    startedAt_ = now();
    after(failsafeSeconds, "startup fail-safe", [](StartupLoadingViewModel& self) { self.evaluateFailsafe(now()); });
}

void StartupLoadingViewModel::stopMonitoring()
{
    if (monitoringTimer_ != 0)
        tasks_.cancel(monitoringTimer_);
    monitoringTimer_ = 0;
    startedAt_.reset();
}

boost::asio::awaitable<void> StartupLoadingViewModel::fetchAndUpdateStatus()
{
    std::weak_ptr<StartupLoadingViewModel> weak = weak_from_this();
    auto fetch = fetchStatus_;
    std::optional<StartupStatusResponse> status;
    try {
        auto answer = co_await fetch();
        status = std::move(answer);
    } catch (const std::exception&) {
        // A backend that is not up yet: the poll goes on.
    }
    auto self = weak.lock();
    if (!self || !status)
        co_return;
    backendReached_ = true;
    if (status->message != currentMessage_)
        setMessage(status->message);
    if (status->message.find("Launching interface") != std::string::npos) {
        after(0.5, "startup ready", [](StartupLoadingViewModel& model) {
            model.hideWhenReady_ = true;
            model.finishIfReady();
        });
    }
}

void StartupLoadingViewModel::evaluateFailsafe(runtime::TimePoint at)
{
    if (didComplete_ || !startedAt_)
        return;
    const double elapsed = std::chrono::duration<double>(at - *startedAt_).count();
    if (!backendReached_ && elapsed < slowStartLimitSeconds) {
        if (currentMessage_ != slowStartMessage)
            setMessage(slowStartMessage);
        after(slowStartRecheckSeconds, "startup fail-safe", [](StartupLoadingViewModel& self) { self.evaluateFailsafe(now()); });
        return;
    }
    complete();
}

void StartupLoadingViewModel::markDrawnIn()
{
    if (drawnInAt_)
        return;
    drawnInAt_ = now();
    finishIfReady();
}

void StartupLoadingViewModel::finishIfReady()
{
    if (!hideWhenReady_ || didComplete_ || !drawnInAt_)
        return;
    const double remaining = minimumVisibleDuration - std::chrono::duration<double>(now() - *drawnInAt_).count();
    if (remaining <= 0) {
        complete();
        return;
    }
    after(remaining, "startup minimum visible time", [](StartupLoadingViewModel& self) { self.finishIfReady(); });
}

void StartupLoadingViewModel::complete()
{
    if (didComplete_)
        return;
    didComplete_ = true;
    stopMonitoring();
    if (onCompletionCallback)
        onCompletionCallback();
}

void StartupLoadingViewModel::setMessage(const std::string& message)
{
    currentMessage_ = message;
    if (onMessageChanged)
        onMessageChanged(message);
}

void StartupLoadingViewModel::after(double delaySeconds, std::string name, std::function<void(StartupLoadingViewModel&)> action)
{
    std::weak_ptr<StartupLoadingViewModel> weak = weak_from_this();
    tasks_.spawn(std::move(name), [](std::weak_ptr<StartupLoadingViewModel> weak, runtime::Duration delay,
                                     std::function<void(StartupLoadingViewModel&)> action) -> boost::asio::awaitable<void> {
        // A cancelled wait means the view model is going away.
        const bool elapsed = co_await runtime::sleepFor(delay);
        auto self = weak.lock();
        if (elapsed && self)
            action(*self);
    }(weak, seconds(delaySeconds), std::move(action)));
}

} // namespace nuvlo
