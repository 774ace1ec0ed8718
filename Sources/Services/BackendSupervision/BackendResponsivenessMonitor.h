// Watches, for the whole life of the process, whether the backend keeps answering /health.
// After a first answer, a silence leads to a restart offer and then to an automatic restart.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Alert.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/SystemLog.h"
#include "Services/BackendSupervision/BackendResponsivenessTracker.h"

namespace nuvlo::platform {
class Application;
}

namespace nuvlo {

class APIClient;

class BackendResponsivenessMonitor : public std::enable_shared_from_this<BackendResponsivenessMonitor> {
public:
    using RestartAction = std::function<boost::asio::awaitable<void>()>;

    // What the monitor needs of the backend client.
    struct BackendLink {
        // One /health probe with the monitor's 4 s time-out: true for status 200 only.
        using Probe = std::function<boost::asio::awaitable<bool>()>;
        Probe probe;
        // Lets the client pick up the backend's port and availability anew.
        std::function<boost::asio::awaitable<void>()> refresh;
        std::function<bool()> isShuttingDown;
    };

    static constexpr platform::ModalResponse restartNowResponse = 1000;
    static constexpr platform::ModalResponse restartAutomaticallyCode = 2000;
    static constexpr platform::ModalResponse answeredAgainCode = 2001;

    BackendResponsivenessMonitor(BackendLink link, std::shared_ptr<platform::Application> application,
                                 std::shared_ptr<platform::AlertFactory> alerts, platform::SystemLogger log);

    // The process's monitor on the shared client and the installed platform, made on first use
    // and never released.
    static BackendResponsivenessMonitor& shared();
    // Probes, refresh and shutdown flag of the shared client.
    static BackendLink linkTo(APIClient& client);

    // The first call stores the action and starts probing; later calls change nothing.
    void start(RestartAction restartBackend);

    const BackendResponsivenessTracker& tracker() const { return tracker_; }

    static std::string offerInformativeText(double unresponsiveSeconds, bool automaticRestartAllowed);

private:
    using Weak = std::weak_ptr<BackendResponsivenessMonitor>;

    // Every step holds the monitor weakly and looks it up again after each suspension, so an
    // open offer or a slow probe never keeps a released monitor alive or touches it afterwards.
    static boost::asio::awaitable<void> probeLoop(Weak weak);
    static boost::asio::awaitable<void> probeAndAct(Weak weak);
    static boost::asio::awaitable<void> offerRestart(Weak weak, double unresponsiveSeconds);
    static boost::asio::awaitable<void> offerTimer(Weak weak, std::weak_ptr<platform::Alert> offer);
    static boost::asio::awaitable<void> probeDuringOffer(Weak weak, std::weak_ptr<platform::Alert> offer);
    static boost::asio::awaitable<void> restartAutomatically(Weak weak, double unresponsiveSeconds);
    static boost::asio::awaitable<void> restartAfterRecheck(Weak weak, std::string reason);
    struct RestartSteps {
        RestartAction restart;
        std::function<boost::asio::awaitable<void>()> refresh;
    };

    // The synchronous parts, each looking the monitor up; nothing happens once it is gone.
    static BackendLink::Probe probeOf(const Weak& weak);
    static BackendLink::Probe idleProbeOf(const Weak& weak);
    static std::optional<BackendResponsivenessTracker::Event> recordIfIdle(const Weak& weak, bool healthy);
    static std::shared_ptr<platform::Alert> offerOf(const Weak& weak, double unresponsiveSeconds);
    static RestartSteps restartStepsOf(const Weak& weak);
    static void notice(const Weak& weak, const std::string& line);
    static void clearSilence(const Weak& weak);

    std::shared_ptr<platform::Alert> makeOffer(double unresponsiveSeconds);
    void probeWhileOfferIsOpen(const std::shared_ptr<platform::Alert>& offer);
    double now() const;

    BackendLink link_;
    std::shared_ptr<platform::Application> application_;
    std::shared_ptr<platform::AlertFactory> alerts_;
    platform::SystemLogger log_;
    BackendResponsivenessTracker tracker_;
    RestartAction restartBackend_;
    bool started_ = false;
    bool isHandlingOffer_ = false;
    bool isProbingDuringOffer_ = false;
    runtime::TaskScope tasks_{"BackendResponsivenessMonitor"};
};

} // namespace nuvlo
