#include "Services/BackendSupervision/BackendLaunch.h"

#include <algorithm>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <unistd.h>

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/BlockingLatch.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/BackendSupervision/BackendProcessStarter.h"
#include "Services/BackendSupervision/DevelopmentBackendRestart.h"
#include "Support/RunProfileValues.h"
#include "Support/TextChecks.h"
#include "Support/UserFolders.h"

namespace nuvlo {

namespace {

constexpr std::string_view supervisorVariable = "NUVLO_DEV_SUPERVISOR_PID";

// The exchange of the termination; it needs neither the main thread nor anything it holds.
boost::asio::awaitable<void> shutdownExchange(APIClient& client)
{
    try {
        const auto body = co_await client.get("/health");
        const auto answer = json::tryParse(body);
        if (!answer || !answer->is_object())
            co_return;
    } catch (const std::exception&) {
        co_return;
    }
    APIClient::setBackendShuttingDown();
    try {
        co_await client.post<EmptyBody>("/shutdown", EmptyBody{});
    } catch (const std::exception&) {
        // The answer and any failure are of no use at this point.
    }
}

} // namespace

BackendLaunch::Plan BackendLaunch::plan(bool isValidationSession, const std::vector<std::string>& arguments,
                                        const std::optional<std::string>& developmentScriptVariable,
                                        const std::function<bool(const std::string&)>& isExecutableFile)
{
    if (isValidationSession)
        return {};
    if (std::find(arguments.begin(), arguments.end(), "--no-backend-startup") == arguments.end())
        return {.startsBackend = true, .developmentScript = std::nullopt};
    const std::string script(trimmingWhiteSpace(developmentScriptVariable.value_or("")));
    if (script.starts_with('/') && isExecutableFile(script))
        return {.startsBackend = false, .developmentScript = script};
    return {};
}

BackendLaunch::BackendLaunch(Plan plan, Dependencies dependencies)
    : plan_(std::move(plan))
    , deps_(std::move(dependencies))
{
}

std::shared_ptr<BackendLaunch> BackendLaunch::forProcess()
{
    auto& environment = platform::environment();
    auto& client = APIClient::shared();
    platform::SystemLogger log(environment.systemLog, environment.mainBundle->bundleIdentifier().value_or("com.nuvlo.client"),
                               "BackendLaunch");
    auto readiness = std::make_shared<BackendReadinessWait>(
        environment.fileSystem, environment.processInfo->userID(), log,
        [&client](std::int64_t port) { return client.isBackendHealthy(port); },
        [&client](std::int64_t port) { client.useReadinessPort(port); });
    auto starter = std::make_shared<BackendProcessStarter>(
        BackendProcessStarter::Dependencies{environment.fileSystem, environment.mainBundle, environment.processes,
                                            userApplicationSupportDirectory(environment.processInfo->homeDirectory()), log},
        readiness);
    const auto isExecutableFile = [fileSystem = environment.fileSystem](const std::string& path) {
        const auto status = fileSystem->status(path);
        return status && status->isRegularFile && ::access(path.c_str(), X_OK) == 0;
    };
    auto plan = BackendLaunch::plan(RunProfileValues::current().isValidation, environment.processInfo->arguments(),
                                    environment.processInfo->environmentValue("NUVLO_DEV_BACKEND_SCRIPT"), isExecutableFile);
    return std::make_shared<BackendLaunch>(
        std::move(plan), Dependencies{std::move(starter), BackendResponsivenessMonitor::shared().shared_from_this(),
                                      environment.processes, environment.processInfo, client, std::move(log)});
}

void BackendLaunch::begin()
{
    if (plan_.startsBackend || plan_.developmentScript)
        tasks_.spawn("backend start", backendTask(weak_from_this()));
}

boost::asio::awaitable<void> BackendLaunch::backendTask(std::weak_ptr<BackendLaunch> weak)
{
    // The launch is held only between suspensions: whoever releases it meanwhile ends the task.
    std::shared_ptr<BackendProcessStarter> starter;
    if (auto self = weak.lock()) {
        if (!self->plan_.startsBackend) {
            self->deps_.monitor->start(self->developmentRestart(*self->plan_.developmentScript));
            co_return;
        }
        starter = self->deps_.starter;
    }
    if (!starter)
        co_return;
    co_await starter->startBackendProcess();
    // The client learns of the port the backend has just written; the monitor probes its address.
    // The client outlives the launch, whose owner closes and joins it first.
    APIClient* client = nullptr;
    if (auto self = weak.lock())
        client = &self->deps_.client;
    if (!client)
        co_return;
    co_await client->updatePortAndCheckStatus();
    if (auto self = weak.lock())
        self->deps_.monitor->start(self->normalRestart());
}

BackendResponsivenessMonitor::RestartAction BackendLaunch::normalRestart()
{
    return [weak = weak_from_this()]() -> boost::asio::awaitable<void> {
        // The starter is kept apart from the launch, so a launch that goes meanwhile is no risk.
        std::shared_ptr<BackendProcessStarter> starter;
        if (auto self = weak.lock())
            starter = self->deps_.starter;
        if (starter)
            co_await starter->startBackendProcess();
    };
}

BackendResponsivenessMonitor::RestartAction BackendLaunch::developmentRestart(std::string scriptPath)
{
    return [weak = weak_from_this(), scriptPath = std::move(scriptPath)]() {
        return runDevelopmentRestart(weak, scriptPath);
    };
}

boost::asio::awaitable<void> BackendLaunch::runDevelopmentRestart(std::weak_ptr<BackendLaunch> weak, std::string scriptPath)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    DevelopmentBackendRestart::Environment environment;
    if (auto pid = self->deps_.processInfo->environmentValue(supervisorVariable))
        environment.emplace(std::string(supervisorVariable), std::move(*pid));
    const auto log = self->deps_.log;
    if (!DevelopmentBackendRestart::supervisorIsRunning(environment)) {
        log.notice("ℹ️ NUVLO: Not restarting the backend, because the ./dev.sh that started this app has exited");
        co_return;
    }
    auto processes = self->deps_.processes;
    self.reset();
    const bool succeeded = co_await DevelopmentBackendRestart::restart(*processes, log, std::move(scriptPath));
    log.notice(succeeded ? "✅ NUVLO: Development backend restart succeeded" : "❌ NUVLO: Development backend restart failed");
}

runtime::Duration BackendLaunch::terminationBound()
{
    const auto value = platform::environment().processInfo->environmentValue("NUVLO_TEST_TERMINATION_BOUND_SECONDS");
    int seconds = 0;
    if (value && !value->empty() && value->size() <= 3
        && std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; }))
        seconds = std::stoi(*value);
    return std::chrono::seconds(seconds >= 1 && seconds <= 600 ? seconds : 2);
}

void BackendLaunch::shutDownBackend(runtime::Duration bound)
{
    struct Exchange {
        runtime::BlockingLatch done;
        boost::asio::cancellation_signal cancel;
    };
    auto& runtime = runtime::Runtime::current();
    auto exchange = std::make_shared<Exchange>();
    // On the network thread, which the blocked caller cannot hold up, and whose single sequence
    // is where the exchange's cancellation is emitted.
    boost::asio::co_spawn(runtime.networkExecutor(), shutdownExchange(deps_.client),
                          boost::asio::bind_cancellation_slot(exchange->cancel.slot(),
                                                              [exchange](const std::exception_ptr&) { exchange->done.open(); }));
    if (exchange->done.waitFor(runtime.clock(), bound))
        return;
    // The exchange refers to the client, which may go as soon as this returns: at the bound it is
    // cancelled and waited for, which takes no more than its unwinding.
    boost::asio::post(runtime.networkExecutor(),
                      [exchange] { exchange->cancel.emit(boost::asio::cancellation_type::terminal); });
    exchange->done.waitFor(runtime.clock(), bound);
}

} // namespace nuvlo
