// The backend client against the real stand-in backend on 127.0.0.1, in virtual time, for every
// test of the client and of the API operations on it. The test's home holds the backend's port
// file and credentials file (both trusted); the stand-in serves the backend's start-up routes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Headless/HeadlessAlert.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/ReservedLoopbackPort.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {

// A client of the user `getuid()` whose home, working directory ("<home>/work/run") and support
// folder lie in `home`, bundle identifier "com.nuvlo.client".
APIClient::Configuration clientConfiguration(const std::filesystem::path& home, std::vector<std::string> arguments,
                                             std::shared_ptr<platform::FileSystem> fileSystem,
                                             std::shared_ptr<BackendCredentialStore> credentials,
                                             std::shared_ptr<platform::SystemLog> log,
                                             std::shared_ptr<platform::AlertFactory> alerts);

class BackendClientTest : public RuntimeTest {
protected:
    // The host token of the credentials file.
    static const std::string hostToken;

    BackendClientTest();
    ~BackendClientTest() override;

    // Made on first use from `configuration(clientArguments)`, without the initial health check.
    APIClient& client();
    std::vector<std::string> clientArguments{"NuvloClient"};
    // The configuration `client()` uses: the test's home, file system, log and alerts, and
    // `unusedPort` as the default port, so no test reaches whatever listens on port 8000.
    APIClient::Configuration configuration(std::vector<std::string> arguments = {"NuvloClient"});

    // `<home>/Library/Application Support/com.nuvlo.client/server_port`, mode 0600.
    std::filesystem::path portFile() const;
    void writePortFile(std::uint16_t port);
    void writeCredentials(std::filesystem::perms mode = std::filesystem::perms(0600));

    // Runs `task` on the main executor until it ends, moving virtual time on whenever nothing is
    // left to do; `onStep` sees the virtual time taken so far after each move of 100 ms.
    template <class T>
    StartedTask<T> run(boost::asio::awaitable<T> task, const std::function<void(runtime::Duration)>& onStep = {});
    // The message of the task's failure, or "(no failure)".
    template <class T>
    static std::string failure(StartedTask<T> task);

    // The requests the stand-in received for `path` (without the query), in order.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    // Every system-log message so far, in order.
    std::vector<std::string> logLines() const;

private:
    ReservedLoopbackPort reservedPort_;

protected:
    // A loopback port nothing listens on, kept that way for the whole test.
    const std::uint16_t unusedPort;
    TemporaryDirectory home;
    std::unique_ptr<StandInBackend> backend = std::make_unique<StandInBackend>();
    std::shared_ptr<platform::headless::HeadlessFileSystem> fileSystem =
        std::make_shared<platform::headless::HeadlessFileSystem>();
    std::shared_ptr<platform::headless::HeadlessSystemLog> log = std::make_shared<platform::headless::HeadlessSystemLog>(nullptr);
    std::shared_ptr<platform::headless::HeadlessAlertFactory> alerts =
        std::make_shared<platform::headless::HeadlessAlertFactory>();
    std::shared_ptr<BackendCredentialStore> credentials;

private:
    // Runs the main executor a little, then moves virtual time on: to the next deadline, or
    // by 100 ms for callers that watch the time go by.
    void step(const std::function<bool()>& done, bool toNextDeadline);

    std::unique_ptr<APIClient> client_;
};

template <class T>
StartedTask<T> BackendClientTest::run(boost::asio::awaitable<T> task, const std::function<void(runtime::Duration)>& onStep)
{
    StartedTask<T> started(std::move(task));
    const auto begin = env.clock().now();
    for (int steps = 0; steps < 4000 && !started.done(); ++steps) {
        step([&] { return started.done(); }, !onStep);
        if (onStep && !started.done())
            onStep(env.clock().now() - begin);
    }
    EXPECT_TRUE(started.done());
    return started;
}

template <class T>
std::string BackendClientTest::failure(StartedTask<T> task)
{
    try {
        task.value();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

} // namespace nuvlo::testing
