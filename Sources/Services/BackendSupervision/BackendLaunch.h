// The backend's part of the application's launch and termination: start the backend through the
// bundle's start script (unless the run says otherwise), supervise it with the responsiveness
// monitor and one of the two restart actions, and ask it to shut down when the application ends.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/SystemLog.h"
#include "Services/BackendSupervision/BackendResponsivenessMonitor.h"

namespace nuvlo::platform {
class ProcessInfo;
class ProcessLauncher;
} // namespace nuvlo::platform

namespace nuvlo {

class APIClient;
class BackendProcessStarter;

class BackendLaunch : public std::enable_shared_from_this<BackendLaunch> {
public:
    struct Plan {
        // The application starts the backend and restarts it by running the start script again.
        bool startsBackend = false;
        // Otherwise: the development restart script (trimmed, absolute, executable), if any.
        std::optional<std::string> developmentScript;
        bool operator==(const Plan&) const = default;
    };

    struct Dependencies {
        std::shared_ptr<BackendProcessStarter> starter;
        std::shared_ptr<BackendResponsivenessMonitor> monitor;
        std::shared_ptr<platform::ProcessLauncher> processes;
        std::shared_ptr<platform::ProcessInfo> processInfo;
        APIClient& client;
        platform::SystemLogger log;
    };

    // Starts the backend in the normal profile without "--no-backend-startup"; with that option,
    // a development script that is absolute and executable is supervised with the development
    // restart; in every other case nothing is started or supervised.
    static Plan plan(bool isValidationSession, const std::vector<std::string>& arguments,
                     const std::optional<std::string>& developmentScriptVariable,
                     const std::function<bool(const std::string&)>& isExecutableFile);

    BackendLaunch(Plan plan, Dependencies dependencies);

    // The process's launch on the installed platform, the run profile, the shared client and monitor.
    static std::shared_ptr<BackendLaunch> forProcess();

    const Plan& currentPlan() const { return plan_; }

    // Starts the backend task on the main executor and returns at once: the start and readiness
    // wait, then the monitor with the plan's restart action.
    void begin();

    // The restart actions handed to the monitor. The normal one runs the start again while this
    // launch exists; the development one asks the supervisor's script while the supervisor runs.
    BackendResponsivenessMonitor::RestartAction normalRestart();
    BackendResponsivenessMonitor::RestartAction developmentRestart(std::string scriptPath);

    // Termination: GET /health and, when it answers a JSON object, marks the shutdown and POSTs
    // /shutdown. Blocks the calling thread at most `bound` (on the runtime's clock) for the
    // exchange, which runs off the calling thread; at the bound the exchange is cancelled and
    // its end awaited, so the client it uses may go once this returns.
    void shutDownBackend(runtime::Duration bound = std::chrono::seconds(2));
    // The application's bound for that: 2 s, or the whole seconds (1 to 600) of
    // "NUVLO_TEST_TERMINATION_BOUND_SECONDS", which only tests that run the client as a process
    // set, so that a loaded machine does not end the exchange they look at.
    static runtime::Duration terminationBound();

private:
    static boost::asio::awaitable<void> backendTask(std::weak_ptr<BackendLaunch> weak);
    static boost::asio::awaitable<void> runDevelopmentRestart(std::weak_ptr<BackendLaunch> weak, std::string scriptPath);

    Plan plan_;
    Dependencies deps_;
    runtime::TaskScope tasks_{"BackendLaunch"};
};

} // namespace nuvlo
