#include <gtest/gtest.h>

#include <fstream>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <unistd.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Platform/Network/HttpRequest.h"
#include "Platform/Network/NetworkError.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Security/BackendAuthorization.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/BackendClientTest.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/SpecialFiles.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string hostToken(64, 'a');

std::int64_t closedPort()
{
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

class APIClientTests : public testing::RuntimeTest {
protected:
    APIClient::Configuration configuration(std::vector<std::string> arguments = {"NuvloClient"})
    {
        return testing::clientConfiguration(home.path(), std::move(arguments), fileSystem, credentials, log, nullptr);
    }
    fs::path write(const fs::path& relative, const std::string& text, fs::perms mode = fs::perms(0644))
    {
        const auto path = home.write(relative, text);
        fs::permissions(path, mode);
        return path;
    }
    // Runs the main executor, and moves virtual time on whenever nothing else is left to do.
    void drive(const std::function<bool()>& done)
    {
        for (int step = 0; step < 2000 && !done(); ++step) {
            env.settle();
            if (!done())
                env.fastForwardBy(50ms);
        }
    }

    testing::TemporaryDirectory home;
    std::shared_ptr<platform::headless::HeadlessFileSystem> fileSystem = std::make_shared<platform::headless::HeadlessFileSystem>();
    std::shared_ptr<platform::headless::HeadlessSystemLog> log = std::make_shared<platform::headless::HeadlessSystemLog>(nullptr);
    std::shared_ptr<BackendCredentialStore> credentials = std::make_shared<BackendCredentialStore>(
        fileSystem, BackendCredentialStore::credentialsFile(home.path()), std::uint32_t(::getuid()));
};

TEST_F(APIClientTests, BackendURLOptionIsTakenOnlyInItsSafeForm)
{
    const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
        {{"app", "--backend-url", "http://127.0.0.1:9000"}, "http://127.0.0.1:9000"},
        {{"app", "--backend-url", "http://LOCALHOST:9000/"}, "http://LOCALHOST:9000/"},
        {{"app", "--backend-url", "http://localhost"}, std::nullopt},
        {{"app", "--backend-url", "http://localhost:9000/api"}, std::nullopt},
        {{"app", "--backend-url", "http://u:p@localhost:9000"}, std::nullopt},
        {{"app", "--backend-url", "http://example.com:9000"}, std::nullopt},
        {{"app", "--backend-url", "https://localhost:9000"}, std::nullopt},
        {{"app", "--backend-url"}, std::nullopt},
        {{"app", "--backend-url", "http://localhost:1/x", "--backend-url", "http://localhost:9000"}, std::nullopt},
        // A query or fragment would land inside every request's path.
        {{"app", "--backend-url", "http://localhost:9000/?x=1"}, std::nullopt},
        {{"app", "--backend-url", "http://localhost:9000?"}, std::nullopt},
        {{"app", "--backend-url", "http://localhost:9000#top"}, std::nullopt},
        {{"app", "--backend-url", "http://localhost:0"}, std::nullopt},
        {{"app", "--backend-url", "http://localhost:99999"}, std::nullopt},
        // A port that is no TCP port, or a port and more, is refused as well.
        {{"app", "--backend-url", "http://localhost:65536"}, std::nullopt},
        {{"app", "--backend-url", "http://127.0.0.1:70000/"}, std::nullopt},
        {{"app", "--backend-url", "http://127.0.0.1:74301"}, std::nullopt},
        {{"app", "--backend-url", "http://127.0.0.1:+9000"}, std::nullopt},
        {{"app", "--backend-url", "http://127.0.0.1:"}, std::nullopt},
        {{"app", "--backend-url", "http://127.0.0.1:9000x"}, std::nullopt},
        {{"app", "--backend-url", "http://127.0.0.1:9000:9001"}, std::nullopt},
        {{"app", "--backend-url", "http://127.0.0.1%2Eevil.example:9000"}, std::nullopt},
        {{"app", "--backend-url", "http://%6Cocalhost:9000"}, std::nullopt},
        {{"app", "--backend-url", "http://localhost:65535"}, "http://localhost:65535"},
        {{"app", "--backend-url", "http://localhost:1"}, "http://localhost:1"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(APIClient::backendURLOverride(arguments), expected) << arguments.back();

    APIClient fixed(configuration({"app", "--backend-url", "http://localhost:9000/"}), false);
    EXPECT_EQ(fixed.baseURL(), "http://localhost:9000");
    EXPECT_EQ(fixed.currentPort(), 9000);
}

TEST_F(APIClientTests, PortFileDiscoveryTakesTheFirstTrustedNumber)
{
    EXPECT_EQ(APIClient(configuration(), false).baseURL(), "http://localhost:8000");

    write(".nuvlo/.server_port", "8300\n");
    EXPECT_EQ(APIClient(configuration(), false).currentPort(), 8300);
    write("Library/Application Support/com.nuvlo.client/server_port", " +8200 \n");
    EXPECT_EQ(APIClient(configuration(), false).currentPort(), 8200);
    const auto first = write("work/.server_port", "8100");
    EXPECT_EQ(APIClient(configuration(), false).currentPort(), 8100);

    // A port file that others may write, or someone else's, hands the token to nobody.
    fs::permissions(first, fs::perms(0666));
    EXPECT_EQ(APIClient(configuration(), false).currentPort(), 8200);
    fs::permissions(first, fs::perms(0600));
    ASSERT_EQ(::chown(first.c_str(), 65534, 65534), 0);
    EXPECT_EQ(APIClient(configuration(), false).currentPort(), 8200);
    write("work/.server_port", "81 00");
    EXPECT_EQ(APIClient(configuration(), false).currentPort(), 8200);
    // A number that is no TCP port makes the file as unusable as an empty one.
    fs::remove(first);
    for (const auto* text : {"0", "-5", "65536", "70000", "+74301\n", ""}) {
        write("work/.server_port", text);
        EXPECT_EQ(APIClient(configuration(), false).currentPort(), 8200) << text;
    }
    for (const auto* text : {"65535", "1"}) {
        write("work/.server_port", text);
        EXPECT_EQ(APIClient(configuration(), false).currentPort(), std::stoll(text)) << text;
    }
}

TEST_F(APIClientTests, OnlyAPortWithAReasonToTrustItGetsTheToken)
{
    write(".nuvlo/runtime/backend_credentials.json",
          R"({"version":1,"host_token":")" + hostToken + R"(","webview_token":")" + std::string(64, 'b') + R"("})",
          fs::perms(0600));
    const auto tokenFor = [](APIClient& client, const std::string& url) {
        return client.authorizedRequest(url).headers.get("X-Nuvlo-Token");
    };

    // No port file: the default port is only assumed, and gets nothing.
    APIClient assuming(configuration(), false);
    EXPECT_EQ(assuming.currentPort(), APIClient::defaultPort);
    EXPECT_EQ(assuming.trustedBackendPort(), std::nullopt);
    EXPECT_EQ(tokenFor(assuming, "ws://localhost:8000/ws"), std::nullopt);
    // The readiness wait's port file makes the backend's port known.
    assuming.useReadinessPort(8765);
    EXPECT_EQ(assuming.currentPort(), 8765);
    EXPECT_EQ(assuming.trustedBackendPort(), 8765);
    EXPECT_EQ(tokenFor(assuming, "ws://localhost:8765/ws"), hostToken);
    EXPECT_EQ(tokenFor(assuming, "ws://localhost:8000/ws"), std::nullopt);

    // A fixed address is trusted and stays: the readiness wait does not move it.
    APIClient fixed(configuration({"app", "--backend-url", "http://127.0.0.1:9000"}), false);
    EXPECT_EQ(fixed.trustedBackendPort(), 9000);
    fixed.useReadinessPort(8765);
    EXPECT_EQ(fixed.trustedBackendPort(), 9000);
    EXPECT_EQ(tokenFor(fixed, "ws://127.0.0.1:9000/ws"), hostToken);

    // A checked port file is trusted.
    write("Library/Application Support/com.nuvlo.client/server_port", "8200\n");
    APIClient discovered(configuration(), false);
    EXPECT_EQ(discovered.trustedBackendPort(), 8200);
}

TEST_F(APIClientTests, PortFilesThatAreNoRegularFilesAreSkippedAtOnceAndLogged)
{
    const auto port = closedPort();
    write("Library/Application Support/com.nuvlo.client/server_port", std::to_string(port));
    const auto first = home.path() / "work/.server_port";
    fs::create_directories(first.parent_path());
    for (const auto& [kind, make] : testing::specialFiles()) {
        SCOPED_TRACE(kind);
        fs::remove_all(first);
        log->clear();
        make(first);
        const auto start = std::chrono::steady_clock::now();
        APIClient client(configuration(), false);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
        EXPECT_EQ(client.currentPort(), port);
        const auto entries = log->entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].category, "APIClient");
        EXPECT_EQ(entries[0].message, "⚠️ NUVLO: Skipping a local file: cannot read \"" + first.string()
                                          + "\": not a regular file (" + kind + ")");
    }
    // A standing refusal is told once, however often the files are looked at.
    log->clear();
    APIClient client(configuration(), false);
    for (int probe = 0; probe < 3; ++probe) {
        testing::StartedTask<void> task(client.updatePortAndCheckStatus());
        drive([&] { return task.done(); });
    }
    EXPECT_EQ(log->entries().size(), 1u);
}

TEST_F(APIClientTests, RequestHookAddsTheTokenOnlyToBackendHops)
{
    net::HttpRequest hop;
    hop.url = "http://localhost:8765/health";
    BackendAuthorization::authorize(hop, 8765, *credentials);
    EXPECT_FALSE(hop.headers.contains("X-Nuvlo-Token")); // no credentials file yet

    write(".nuvlo/runtime/backend_credentials.json",
          R"({"version":1,"host_token":")" + hostToken + R"(","webview_token":")" + std::string(64, 'b') + R"("})",
          fs::perms(0644));
    BackendAuthorization::authorize(hop, 8765, *credentials);
    EXPECT_FALSE(hop.headers.contains("X-Nuvlo-Token")); // 0644: not trusted
    fs::permissions(credentials->fileURL(), fs::perms(0600));
    BackendAuthorization::authorize(hop, 8765, *credentials);
    EXPECT_EQ(hop.headers.get("X-Nuvlo-Token"), hostToken);

    net::HttpRequest own;
    own.url = "http://127.0.0.1:8765/x";
    own.headers.set("X-Nuvlo-Token", "caller's");
    BackendAuthorization::authorize(own, 8765, *credentials);
    EXPECT_EQ(own.headers.get("X-Nuvlo-Token"), "caller's");

    net::HttpRequest redirected = hop;
    redirected.url = "http://example.com/elsewhere";
    BackendAuthorization::authorize(redirected, 8765, *credentials);
    EXPECT_FALSE(redirected.headers.contains("X-Nuvlo-Token"));

    const auto socket = BackendAuthorization::authorizedRequest("ws://localhost:8765/ws", 8765, *credentials);
    EXPECT_EQ(socket.headers.get("X-Nuvlo-Token"), hostToken);
    EXPECT_EQ(socket.timeout, 60s);
    EXPECT_FALSE(BackendAuthorization::authorizedRequest("ws://localhost:9/ws", 8765, *credentials).headers.contains("X-Nuvlo-Token"));
}

TEST_F(APIClientTests, StoppedBackendIsWaitedForAboutFiveSecondsThenNotAvailable)
{
    write(".nuvlo/.server_port", std::to_string(closedPort()));
    APIClient client(configuration(), false);
    const auto start = env.clock().now();
    auto failure = std::make_shared<std::string>();
    auto finished = std::make_shared<runtime::TimePoint>();
    boost::asio::co_spawn(
        env.runtime().mainExecutor(),
        [](APIClient& client, std::shared_ptr<std::string> failure, std::shared_ptr<runtime::TimePoint> finished)
            -> boost::asio::awaitable<void> {
            try {
                co_await client.get("/api/v1/anything");
            } catch (const std::exception& e) {
                *failure = e.what();
            }
            *finished = runtime::Runtime::current().clock().now();
        }(client, failure, finished),
        boost::asio::detached);
    drive([&] { return !failure->empty(); });
    EXPECT_EQ(*failure, "The Nuvlo backend is not available right now.");
    EXPECT_GE(*finished - start, 5s);
    EXPECT_LT(*finished - start, 6s);
    EXPECT_FALSE(client.isBackendAvailable());
}

// A client dropped under a request, whether its exchange is in flight or it still waits for the
// backend, ends that request as cancelled; nothing resumes into the client that went.
TEST_F(APIClientTests, DroppingTheClientCancelsItsRequestsInFlight)
{
    for (const bool waitsForBackend : {false, true}) {
        testing::StandInBackend backend;
        backend.script("GET", "/api/v1/hang", {testing::ScriptedAnswer::hanging()});
        write(".nuvlo/.server_port", std::to_string(waitsForBackend ? closedPort() : backend.port()));
        auto client = std::make_unique<APIClient>(configuration(), false);
        APIRequest request;
        request.path = "/api/v1/hang";
        request.waitsForBackend = waitsForBackend;
        testing::StartedTask<APIResponse> task(client->send(request));
        drive([&] { return waitsForBackend ? env.clock().pendingWaits() > 0 : backend.requestCount() == 1; });

        client.reset();
        drive([&] { return task.done(); });

        const auto label = waitsForBackend ? "waiting for the backend" : "in flight";
        ASSERT_TRUE(task.done()) << label;
        const auto error = task.failureAs<net::NetworkError>();
        ASSERT_TRUE(error) << label;
        EXPECT_EQ(error->kind(), net::NetworkFailure::cancelled) << label;
        EXPECT_EQ(backend.requestCount(), waitsForBackend ? 0u : 1u) << label;
    }
}

// The mark is the running program's: a later runtime (the next test's) starts unmarked.
TEST_F(APIClientTests, TheShuttingDownMarkEndsWithTheRuntimeItWasSetIn)
{
    {
        testing::RuntimeTestEnvironment ended;
        APIClient::setBackendShuttingDown();
        EXPECT_TRUE(APIClient::isBackendShuttingDown());
    }
    EXPECT_FALSE(APIClient::isBackendShuttingDown());
}

} // namespace
} // namespace nuvlo
