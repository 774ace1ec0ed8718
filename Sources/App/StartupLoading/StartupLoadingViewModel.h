// What the start-up window says and when it goes away: the backend's start-up status polled twice
// a second, completion once the backend launches the interface and the page has been drawn for
// 2 s, and a fail-safe from 15 s on that ends the window once the backend answered at all, or
// after 120 s without an answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/APIClient/APIRecords.h"

namespace nuvlo {

class StartupLoadingViewModel : public std::enable_shared_from_this<StartupLoadingViewModel> {
public:
    using StatusFetcher = std::function<boost::asio::awaitable<StartupStatusResponse>()>;

    static constexpr const char* initialMessage = "Starting Nuvlo...";
    static constexpr const char* slowStartMessage = "Still starting. This can take a minute on a slower Mac.";
    static constexpr double minimumVisibleDuration = 2.0;
    static constexpr double failsafeSeconds = 15;
    static constexpr double slowStartLimitSeconds = 120;
    static constexpr double slowStartRecheckSeconds = 5;

    // `fetchStatus` answers the backend's start-up status.
    static std::shared_ptr<StartupLoadingViewModel> make(StatusFetcher fetchStatus);

    const std::string& currentMessage() const { return currentMessage_; }
    bool didComplete() const { return didComplete_; }
    bool hideWhenReady() const { return hideWhenReady_; }
    bool backendReached() const { return backendReached_; }
    bool isMonitoring() const { return monitoringTimer_ != 0; }

    // Run once on completion.
    std::function<void()> onCompletionCallback;
    // Run with each new message.
    std::function<void(const std::string&)> onMessageChanged;

    void startMonitoring();
    void stopMonitoring();
    void markDrawnIn();
    void evaluateFailsafe(runtime::TimePoint now);
    // Completes once: stops monitoring and runs the completion callback.
    void complete();

private:
    explicit StartupLoadingViewModel(StatusFetcher fetchStatus);

    boost::asio::awaitable<void> fetchAndUpdateStatus();
    void finishIfReady();
    void setMessage(const std::string& message);
    // Runs `action` with this view model `delay` from now on the main executor, if it still exists.
    void after(double delaySeconds, std::string name, std::function<void(StartupLoadingViewModel&)> action);

    StatusFetcher fetchStatus_;
    std::string currentMessage_ = initialMessage;
    runtime::TaskId monitoringTimer_ = 0;
    bool didComplete_ = false;
    bool hideWhenReady_ = false;
    std::optional<runtime::TimePoint> drawnInAt_;
    std::optional<runtime::TimePoint> startedAt_;
    bool backendReached_ = false;
    runtime::TaskScope tasks_{"StartupLoadingViewModel"};
};

} // namespace nuvlo
