// The process-wide poller of the backend's active model downloads: it shows the download panel
// while anything is downloading (and a finished download for a few seconds more), feeds it the
// list and dismisses it once nothing is left. It polls every 2 s while something shows, every
// 30 s otherwise and 5 s after a failure; a wake request makes it poll again at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;
class AppDelegate;

class GlobalModelDownloadMonitor : public std::enable_shared_from_this<GlobalModelDownloadMonitor> {
public:
    enum class PollOutcome { downloadsVisible, nothingToShow, pollFailed };

    // How long a download that ended stays in the panel after it was first seen so.
    static constexpr runtime::Duration terminalLinger = std::chrono::seconds(4);

    // Never released: its loop runs for the life of the process.
    static GlobalModelDownloadMonitor& shared();

    // Read by the poll loop before it waits again.
    bool wakeRequested = false;
    // Cancels the pending wait before the next poll; empty while none is pending.
    std::function<void()> sleepTask;

    // Sets `wakeRequested` and cancels the pending wait.
    void wake();

    // Starts the polling loop on the main executor once; later calls do nothing. The panel is
    // shown through the installed application's delegate.
    void start(APIClient& api);

    // One poll of the backend's list.
    boost::asio::awaitable<PollOutcome> pollDownloadActivity();
    static runtime::Duration interval(PollOutcome outcome);

private:
    void spawnPoll();
    static boost::asio::awaitable<void> pollStep(std::weak_ptr<GlobalModelDownloadMonitor> weak);
    static boost::asio::awaitable<void> sleepStep(std::weak_ptr<GlobalModelDownloadMonitor> weak, runtime::Duration duration);

    APIClient* api_ = nullptr;
    std::optional<runtime::TaskScope> pollingTask_;
    std::map<std::string, runtime::TimePoint> terminalStatusObservedAt_;
};

} // namespace nuvlo
