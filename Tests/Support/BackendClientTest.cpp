#include "Support/BackendClientTest.h"

#include <unistd.h>

namespace nuvlo::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string BackendClientTest::hostToken(64, 'a');

APIClient::Configuration clientConfiguration(const fs::path& home, std::vector<std::string> arguments,
                                             std::shared_ptr<platform::FileSystem> fileSystem,
                                             std::shared_ptr<BackendCredentialStore> credentials,
                                             std::shared_ptr<platform::SystemLog> log,
                                             std::shared_ptr<platform::AlertFactory> alerts)
{
    return {.arguments = std::move(arguments),
            .validationBackendURL = std::nullopt,
            .currentDirectory = home / "work/run",
            .home = home,
            .applicationSupportDirectory = home / "Library/Application Support",
            .bundleIdentifier = "com.nuvlo.client",
            .userID = std::uint32_t(::getuid()),
            .fileSystem = std::move(fileSystem),
            .credentials = std::move(credentials),
            .systemLog = std::move(log),
            .alerts = std::move(alerts)};
}

BackendClientTest::BackendClientTest()
    : unusedPort(reservedPort_.port())
    , credentials(std::make_shared<BackendCredentialStore>(fileSystem, BackendCredentialStore::credentialsFile(home.path()),
                                                           std::uint32_t(::getuid()),
                                                           std::make_shared<RefusedFileLog>(platform::SystemLogger(
                                                               log, "com.nuvlo.client", "BackendCredentialStore"))))
{
    backend->serveBackendRoutes();
    writePortFile(backend->port());
    writeCredentials();
}

BackendClientTest::~BackendClientTest()
{
    // Tasks cancelled as their owners went unwind while the client and the stand-in still exist.
    env.settle();
    backend.reset();
    env.runUntilIdle();
}

APIClient& BackendClientTest::client()
{
    if (!client_)
        client_ = std::make_unique<APIClient>(configuration(clientArguments), false);
    return *client_;
}

APIClient::Configuration BackendClientTest::configuration(std::vector<std::string> arguments)
{
    auto configuration = clientConfiguration(home.path(), std::move(arguments), fileSystem, credentials, log, alerts);
    configuration.defaultPort = unusedPort;
    return configuration;
}

fs::path BackendClientTest::portFile() const
{
    return home.path() / "Library/Application Support/com.nuvlo.client/server_port";
}

void BackendClientTest::writePortFile(std::uint16_t port)
{
    fs::permissions(home.write(portFile().lexically_relative(home.path()), std::to_string(port) + "\n"), fs::perms(0600));
}

void BackendClientTest::writeCredentials(fs::perms mode)
{
    const std::string text =
        R"({"version":1,"host_token":")" + hostToken + R"(","webview_token":")" + std::string(64, 'b') + R"("})";
    fs::permissions(home.write(".nuvlo/runtime/backend_credentials.json", text), mode);
}

void BackendClientTest::step(const std::function<bool()>& done, bool toNextDeadline)
{
    env.settle();
    if (done())
        return;
    // A time-out minutes away is reached in one move, not in thousands of settled steps.
    if (!toNextDeadline || !env.fastForwardToNextDeadline(std::chrono::hours(1)))
        env.fastForwardBy(100ms);
}

std::vector<RecordedRequest> BackendClientTest::requestsTo(const std::string& path) const
{
    return backend->requestsTo(path);
}

std::vector<std::string> BackendClientTest::logLines() const
{
    std::vector<std::string> lines;
    for (const auto& entry : log->entries())
        lines.push_back(entry.message);
    return lines;
}

} // namespace nuvlo::testing
