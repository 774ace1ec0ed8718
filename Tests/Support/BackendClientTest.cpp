#include "Support/BackendClientTest.h"

#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nuvlo::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string BackendClientTest::hostToken(64, 'a');

namespace {

// A socket bound to an ephemeral port on 127.0.0.1 that never listens: a connection to the port is
// refused, and while the socket is open no other process (another test's stand-in) can take it.
int reservedLoopbackSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    throw std::runtime_error("no loopback port to reserve");
}

std::uint16_t boundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the reserved port has no name");
    return ntohs(address.sin_port);
}

} // namespace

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
    : reservedSocket_(reservedLoopbackSocket())
    , unusedPort(boundPort(reservedSocket_))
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
    ::close(reservedSocket_);
}

APIClient& BackendClientTest::client()
{
    if (!client_)
        client_ = std::make_unique<APIClient>(configuration(), false);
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

void BackendClientTest::step(const std::function<bool()>& done)
{
    env.settle();
    if (!done())
        env.fastForwardBy(100ms);
}

std::vector<RecordedRequest> BackendClientTest::requestsTo(const std::string& path) const
{
    std::vector<RecordedRequest> found;
    for (auto& request : backend->requests())
        if (request.path == path)
            found.push_back(request);
    return found;
}

std::vector<std::string> BackendClientTest::logLines() const
{
    std::vector<std::string> lines;
    for (const auto& entry : log->entries())
        lines.push_back(entry.message);
    return lines;
}

} // namespace nuvlo::testing
