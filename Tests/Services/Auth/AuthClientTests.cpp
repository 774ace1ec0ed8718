// The account service client against a stand-in playing the account service, on its own session.
#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Network/NetworkError.h"
#include "Services/Auth/AuthClient.h"
#include "Services/Auth/AuthError.h"
#include "Support/BackendClientTest.h"
#include "Support/StandInBackend/StandInTlsFront.h"
#include "Support/TLS/TestCertificateAuthority.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class AuthClientTest : public BackendClientTest {
protected:
    // The stand-in of the fixture plays the account service.
    AuthClient accounts{backend->url()};
};

constexpr auto accountTokensJSON = R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":900})";

TEST_F(AuthClientTest, FailuresAreClassifiedByMethodStatusAndBody)
{
    struct Case {
        std::string method;
        std::string path;
        ScriptedAnswer answer;
        std::function<boost::asio::awaitable<void>(AuthClient&)> call;
        std::string expected;
    };
    // Arguments are named before each wait: g++ 12 frees temporaries inside a co_await early.
    const auto getMe = [](AuthClient& client) -> boost::asio::awaitable<void> {
        std::string path = "/auth/me";
        std::optional<std::string> token = "t";
        auto call = client.get(std::move(path), std::move(token));
        co_await std::move(call);
    };
    const auto postRefresh = [](AuthClient& client) -> boost::asio::awaitable<void> {
        std::string path = "/auth/refresh";
        auto call = client.post(std::move(path), RefreshTokenRequest{"r"});
        co_await std::move(call);
    };
    const auto remove = [](AuthClient& client) -> boost::asio::awaitable<void> {
        auto call = client.deleteAccount("t");
        co_await std::move(call);
    };
    const auto signIn = [](AuthClient& client) -> boost::asio::awaitable<void> {
        auto call = client.login("a@example.com", "pw");
        co_await std::move(call);
    };
    const auto signUp = [](AuthClient& client) -> boost::asio::awaitable<void> {
        auto call = client.registerAccount("a@example.com", "pw");
        co_await std::move(call);
    };
    const std::vector<Case> cases = {
        {"POST", "/auth/refresh", ScriptedAnswer::json(500, R"({"error":"x"})"), postRefresh, "Network error: x"},
        {"GET", "/auth/me", ScriptedAnswer::json(500, R"({"error":"x"})"), getMe, "Server error (code: 500)"},
        {"POST", "/auth/refresh", ScriptedAnswer::text(502, "<html>bad gateway</html>"), postRefresh, "Server error (code: 502)"},
        {"GET", "/auth/me", ScriptedAnswer::json(401, R"({"error":"x"})"), getMe, "Session expired. Please log in again."},
        {"POST", "/auth/login/email", ScriptedAnswer::json(401, R"({"error":"Invalid"})"), signIn, "Session expired. Please log in again."},
        {"DELETE", "/account", ScriptedAnswer::json(401, "{}"), remove, "Session expired. Please log in again."},
        {"DELETE", "/account", ScriptedAnswer::json(409, R"({"error":"e","message":"m"})"), remove, "m"},
        {"DELETE", "/account", ScriptedAnswer::json(409, R"({"error":"e"})"), remove, "Server error (code: 409)"},
        {"DELETE", "/account", ScriptedAnswer::json(200, R"({"success":true})"), remove, "message: No value associated with this key."},
        {"POST", "/auth/login/email", ScriptedAnswer::json(200, R"({"error":"Invalid password"})"), signIn, "Invalid email or password"},
        {"POST", "/auth/login/email", ScriptedAnswer::json(200, R"({"error":"invalid password"})"), signIn,
         "Network error: invalid password"},
        {"POST", "/auth/register/email", ScriptedAnswer::json(200, R"({"error":"Email already registered"})"), signUp,
         "This email is already registered"},
        {"POST", "/auth/register/email", ScriptedAnswer::json(200, "{}"), signUp, "Network error: Failed to decode response"},
        {"GET", "/auth/me", ScriptedAnswer::garbageBytes("SMTP ready\r\n\r\n"), getMe, "Network error: Invalid response"},
    };
    for (const auto& [method, path, answer, call, expected] : cases) {
        backend->script(method, path, {answer});
        const auto failed = failure(run(call(accounts)));
        EXPECT_EQ(failed.rfind(expected, 0), 0u) << method << " " << path << ": " << failed;
    }
}

TEST_F(AuthClientTest, RequestsCarryOnlyTheirOwnHeadersAndBodies)
{
    backend->script("POST", "/auth/login/email", {ScriptedAnswer::json(200, accountTokensJSON)});
    backend->script("POST", "/auth/refresh", {ScriptedAnswer::json(200, accountTokensJSON)});
    backend->script("GET", "/auth/me", {ScriptedAnswer::json(200, R"({"id":"u"})")});
    backend->script("DELETE", "/account", {ScriptedAnswer::json(200, R"({"success":true,"message":"gone"})")});

    EXPECT_EQ(run(accounts.login("a@example.com", "pw")).value(), (AuthTokens{"a", "r", "bearer", 900}));
    EXPECT_EQ(run(accounts.post("/auth/refresh", RefreshTokenRequest{"r"})).value(), accountTokensJSON);
    EXPECT_EQ(run(accounts.get("/auth/me", "t")).value(), R"({"id":"u"})");
    EXPECT_EQ(run(accounts.deleteAccount("t")).value().message, "gone");

    const auto signIn = requestsTo("/auth/login/email").at(0);
    EXPECT_EQ(signIn.body, R"({"email":"a@example.com","password":"pw"})");
    EXPECT_EQ(signIn.headers.get("Content-Type"), "application/json");
    EXPECT_FALSE(signIn.headers.contains("Authorization"));
    EXPECT_EQ(requestsTo("/auth/refresh").at(0).body, R"({"refresh_token":"r"})");
    EXPECT_FALSE(requestsTo("/auth/refresh").at(0).headers.contains("Authorization"));
    EXPECT_EQ(requestsTo("/auth/me").at(0).headers.get("Authorization"), "Bearer t");
    const auto deletion = requestsTo("/account").at(0);
    EXPECT_EQ(deletion.headers.get("Authorization"), "Bearer t");
    EXPECT_TRUE(deletion.body.empty());
    EXPECT_FALSE(deletion.headers.contains("Content-Type"));
    // The backend's host token never leaves for the account service.
    for (const auto& request : backend->requests())
        EXPECT_FALSE(request.headers.contains("X-Nuvlo-Token")) << request.target;
}

TEST_F(AuthClientTest, TheTokenStaysWithTheBaseAddressOnRedirects)
{
    StandInBackend elsewhere;
    elsewhere.script("GET", "/landing", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/usage/current", {ScriptedAnswer::redirect(302, elsewhere.url("/landing"))});
    backend->script("GET", "/auth/me", {ScriptedAnswer::redirect(307, "/auth/me2")});
    backend->script("GET", "/auth/me2", {ScriptedAnswer::json(200, "{}")});

    EXPECT_EQ(run(accounts.get("/usage/current", "t")).value(), "{}");
    EXPECT_EQ(run(accounts.get("/auth/me", "t")).value(), "{}");
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_FALSE(elsewhere.requests()[0].headers.contains("Authorization"));
    EXPECT_EQ(requestsTo("/auth/me2").at(0).headers.get("Authorization"), "Bearer t");
}

TEST_F(AuthClientTest, AnAddressThatCouldLeakTokensFailsBeforeSending)
{
    for (const std::string base : {"http://example.com", "ftp://127.0.0.1", "not a url", ""}) {
        AuthClient client(base);
        EXPECT_EQ(failure(run(client.login("a@example.com", "pw"))), "Network error: Invalid URL") << base;
        EXPECT_EQ(failure(run(client.get("/auth/me", "t"))), "Network error: Invalid URL") << base;
        EXPECT_EQ(failure(run(client.deleteAccount("t"))), "Network error: Invalid URL") << base;
    }
    EXPECT_EQ(backend->requestCount(), 0u);
}

TEST_F(AuthClientTest, AGetWaitsThirtySecondsAndATransportFailureIsNotWrapped)
{
    backend->script("GET", "/auth/me", {ScriptedAnswer::hanging()});
    runtime::Duration waited{};
    auto task = run(accounts.get("/auth/me", "t"), [&](runtime::Duration elapsed) { waited = elapsed; });
    try {
        task.value();
        ADD_FAILURE() << "the GET did not time out";
    } catch (const net::NetworkError& error) {
        EXPECT_EQ(error.kind(), net::NetworkFailure::timedOut);
    }
    EXPECT_GE(waited, 29s);
    EXPECT_LT(waited, 31s);
}

TEST_F(AuthClientTest, TheBaseAddressIsASettingOverTheBuildDefault)
{
    platform::headless::HeadlessPlatform headless(
        platform::headless::HeadlessBundle::forExecutable(home.path() / "NuvloClient.app/Contents/MacOS/NuvloClient"),
        platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
        std::make_shared<platform::headless::CapturedOutputStream>());
    platform::installEnvironment(headless.environment());
    EXPECT_EQ(AuthClient().baseURL(), AuthClient::defaultBaseURL);
    headless.userDefaults->standard()->set(AuthClient::baseURLDefaultsKey, boost::json::string(backend->url()));
    backend->script("GET", "/auth/google/start", {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/x"})")});
    AuthClient configured;
    EXPECT_EQ(run(configured.startGoogleAuth()).value().authorizationUrl, "https://sign.in/x");
}

TEST_F(AuthClientTest, HttpsReachesOnlyAServerCertifiedForTheHostByATrustedAuthority)
{
    const TestCertificateAuthority authority;
    const net::TlsTrust trusted{{authority.certificatePEM()}};
    backend->script("GET", "/auth/google/start", {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/x"})")});
    {
        StandInTlsFront front(*backend, authority.issue("localhost"));
        AuthClient client(front.url(), trusted);
        EXPECT_EQ(run(client.startGoogleAuth()).value().authorizationUrl, "https://sign.in/x");
        ASSERT_EQ(backend->requestCount(), 1u);
        EXPECT_EQ(backend->requests().at(0).headers.get("Host"), "localhost:" + std::to_string(front.port()));
        // A server that closes without TLS's closing word has cut the answer short.
        backend->script("GET", "/auth/me", {ScriptedAnswer::dropped()});
        try {
            run(client.get("/auth/me", "t")).value();
            ADD_FAILURE() << "a dropped answer succeeded";
        } catch (const net::NetworkError& error) {
            EXPECT_EQ(error.kind(), net::NetworkFailure::connectionLost) << error.what();
        }
    }
    const auto sent = backend->requestCount();
    struct Case {
        std::string name;
        std::string certifiedHost;
        net::TlsTrust trust;
    };
    const std::vector<Case> refused = {
        {"a certificate for another host", "accounts.example.com", trusted},
        {"an authority only the test trusts", "localhost", {}},
    };
    for (const auto& [name, certifiedHost, trust] : refused) {
        StandInTlsFront front(*backend, authority.issue(certifiedHost));
        AuthClient client(front.url(), trust);
        try {
            run(client.get("/auth/me", "secret-token")).value();
            ADD_FAILURE() << name << ": reached";
        } catch (const net::NetworkError& error) {
            EXPECT_EQ(error.kind(), net::NetworkFailure::secureConnectionFailed) << name << ": " << error.what();
        }
        EXPECT_EQ(backend->requestCount(), sent) << name << ": nothing sent";
    }
}

} // namespace
} // namespace nuvlo::testing
