// The account session against two stand-ins: one plays the account service, the fixture's own
// plays the local backend the account settings are synced to. Virtual time throughout.
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Services/Auth/AuthError.h"
#include "Services/Preferences/APIKeyPreferenceManager.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/Auth/AccountItemsInMemory.h"
#include "Services/Auth/AuthService.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto signedInUser = R"({"id":"u1","email":"a@example.com","created_at":"2024-05-01T12:00:00Z"})";

std::string signInTokens(const std::string& access, const std::string& refresh)
{
    return R"({"access_token":")" + access + R"(","refresh_token":")" + refresh + R"(","token_type":"bearer","expires_in":900})";
}

class AuthServiceTest : public BackendClientTest {
protected:
    AuthServiceTest()
    {
        backend->script("PUT", "/settings/auth", {ScriptedAnswer::json(200, R"({"status":"success"})")});
        backend->script("POST", "/settings/auth/token", {ScriptedAnswer::json(200, R"({"status":"success"})")});
        backend->script("DELETE", "/settings/auth/token", {ScriptedAnswer::json(200, R"({"status":"success"})")});
    }

    // A service with `stored` as the credentials the vault holds.
    AuthService& service(std::optional<StoredAccountCredentials> stored = std::nullopt)
    {
        AuthService::Configuration configuration;
        configuration.accountServiceURL = accounts.url();
        configuration.backend = &client();
        credentialItems.store(stored);
        credentialItems.configure(configuration);
        configuration.apiKeyPreference = [] { return std::string("local"); };
        configuration.log = log;
        service_ = std::make_unique<AuthService>(std::move(configuration));
        return *service_;
    }

    bool logged(const std::string& line) const
    {
        const auto lines = logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Every log line and every request either stand-in received, for the secrets test.
    void expectNoSecretLeft(const std::vector<std::string>& secrets) const
    {
        for (const auto& line : logLines())
            for (const auto& secret : secrets)
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    StandInBackend accounts;
    AccountItemsInMemory credentialItems;
    std::unique_ptr<AuthService> service_;
};

TEST_F(AuthServiceTest, SigningInStoresTheTokensAndTellsTheBackend)
{
    accounts.script("POST", "/auth/login/email", {ScriptedAnswer::json(200, signInTokens("acc-secret", "ref-secret"))});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, signedInUser)});
    auto& session = service();
    run(session.login("a@example.com", "pass-secret")).value();

    EXPECT_TRUE(session.state().get().isAuthenticated());
    EXPECT_EQ(session.currentUser().get()->email, "a@example.com");
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"acc-secret", "ref-secret"}));
    EXPECT_EQ(requestsTo("/settings/auth").at(0).body,
              R"({"api_key_preference":"local","is_authenticated":true,"user_email":"a@example.com"})");
    EXPECT_EQ(requestsTo("/settings/auth/token").at(0).body, R"({"access_token":"acc-secret"})");
    EXPECT_EQ(accounts.requestsTo("/auth/me").at(0).headers.get("Authorization"), "Bearer acc-secret");
    EXPECT_TRUE(logged("User logged in: a@example.com"));
    expectNoSecretLeft({"acc-secret", "ref-secret", "pass-secret"});
}

TEST_F(AuthServiceTest, ASignInWhoseUserCannotBeFetchedFailsButKeepsTheTokens)
{
    accounts.script("POST", "/auth/register/email", {ScriptedAnswer::json(200, signInTokens("a", "r"))});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(500, "{}")});
    auto& session = service();
    EXPECT_EQ(failure(run(session.registerAccount("a@example.com", "pw"))), "Server error (code: 500)");
    EXPECT_EQ(session.state().get(), AuthState::unauthenticated());
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"a", "r"}));
    EXPECT_EQ(requestsTo("/settings/auth").at(0).body, R"({"api_key_preference":"local","is_authenticated":false})");
    EXPECT_EQ(requestsTo("/settings/auth/token").at(0).method, "DELETE");
}

TEST_F(AuthServiceTest, RestoreFallsBackToTheRefreshTokenOrSignsOut)
{
    {
        auto& session = service();
        run(session.restoreSession()).value();
        EXPECT_EQ(accounts.requestCount(), 0u);
        EXPECT_EQ(backend->requestCount(), 0u) << "nothing stored: no sync";
    }
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(401, "{}"), ScriptedAnswer::json(200, signedInUser)});
    accounts.script("POST", "/auth/refresh", {ScriptedAnswer::json(200, signInTokens("new-a", "new-r"))});
    {
        auto& session = service(StoredAccountCredentials{"old-a", "old-r"});
        run(session.restoreSession()).value();
        EXPECT_EQ(session.state().get(), AuthState::authenticated(*session.currentUser().get(), {"new-a", "new-r", "bearer", 900}));
        EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"new-a", "new-r"}));
        const auto refresh = accounts.requestsTo("/auth/refresh").at(0);
        EXPECT_FALSE(refresh.headers.contains("Authorization"));
        EXPECT_EQ(refresh.body, R"({"refresh_token":"old-r"})");
        EXPECT_TRUE(logged("Session refreshed for: a@example.com"));
    }
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(401, "{}")});
    accounts.script("POST", "/auth/refresh", {ScriptedAnswer::json(401, "{}")});
    {
        auto& session = service(StoredAccountCredentials{"old-a", "old-r"});
        run(session.restoreSession()).value();
        EXPECT_EQ(session.state().get(), AuthState::unauthenticated());
        EXPECT_EQ(session.credentialStore().load(), std::nullopt);
        EXPECT_EQ(requestsTo("/settings/auth/token").back().method, "DELETE");
        EXPECT_TRUE(logged("Failed to restore session: Session expired. Please log in again."));
    }
}

TEST_F(AuthServiceTest, ARestoreFailingAfterASignInFinishedKeepsTheNewSession)
{
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(401, "{}"), ScriptedAnswer::json(200, signedInUser)});
    auto slowFailure = ScriptedAnswer::json(500, R"({"error":"down"})");
    slowFailure.delay = 5s;
    accounts.script("POST", "/auth/refresh", {slowFailure});
    accounts.script("POST", "/auth/login/email", {ScriptedAnswer::json(200, signInTokens("fresh-a", "fresh-r"))});
    auto& session = service(StoredAccountCredentials{"old-a", "old-r"});

    StartedTask<void> restoring(session.restoreSession());
    run(session.login("a@example.com", "pw")).value();
    ASSERT_FALSE(restoring.done());
    run([](StartedTask<void>* task) -> boost::asio::awaitable<void> {
        while (!task->done())
            co_await runtime::sleepFor(100ms);
    }(&restoring)).value();

    EXPECT_TRUE(session.state().get().isAuthenticated());
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"fresh-a", "fresh-r"}));
    EXPECT_TRUE(logged("Failed to restore session: Network error: down"));
}

TEST_F(AuthServiceTest, ACallbackCompletesOnlyAPendingBrowserSignInOnce)
{
    accounts.script("GET", "/auth/google/start", {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})")});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, signedInUser)});
    auto& session = service();
    const AuthTokens tokens{"cb-a", "cb-r", "bearer", 900};

    run(session.completeOAuthWithTokens(tokens)).value();
    EXPECT_EQ(accounts.requestCount(), 0u) << "no sign-in pending: no \"/auth/me\"";
    EXPECT_EQ(backend->requestCount(), 0u);
    EXPECT_EQ(session.credentialStore().load(), std::nullopt);

    EXPECT_EQ(run(session.getGoogleAuthURL()).value(), "https://sign.in/start");
    EXPECT_TRUE(session.browserSignInPending());
    run(session.completeOAuthWithTokens(tokens)).value();
    EXPECT_FALSE(session.browserSignInPending());
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"cb-a", "cb-r"}));
    EXPECT_EQ(requestsTo("/settings/auth/token").at(0).body, R"({"access_token":"cb-a"})");
    EXPECT_TRUE(logged("OAuth completed via URL callback for: a@example.com"));

    const auto asked = accounts.requestCount();
    const auto synced = backend->requestCount();
    run(session.completeOAuthWithTokens({"other-a", "other-r", "bearer", 900})).value();
    EXPECT_EQ(accounts.requestCount(), asked) << "the first callback ended the sign-in";
    EXPECT_EQ(backend->requestCount(), synced);
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"cb-a", "cb-r"}));
}

TEST_F(AuthServiceTest, TokensTheAccountServiceRefusesLeaveTheSessionAsItWas)
{
    accounts.script("GET", "/auth/google/start", {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})")});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(401, "{}")});
    auto& session = service(StoredAccountCredentials{"mine-a", "mine-r"});
    run(session.getGoogleAuthURL()).value();
    EXPECT_EQ(failure(run(session.completeOAuthWithTokens({"junk-a", "junk-r", "bearer", 900}))),
              "Session expired. Please log in again.");
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"mine-a", "mine-r"}));
    EXPECT_FALSE(session.browserSignInPending());
}

TEST_F(AuthServiceTest, ASignInTheStoreKeepsDeletesTheOlderTokenItemsAndOneItCannotKeepMakesNoSession)
{
    const std::string olderAccess = AccountItemsInMemory::key(AccountCredentialStore::defaultLegacyAccessTokenKey);
    const std::string olderRefresh = AccountItemsInMemory::key(AccountCredentialStore::defaultLegacyRefreshTokenKey);
    accounts.script("POST", "/auth/login/email",
                    {ScriptedAnswer::json(200, signInTokens("lost-a", "lost-r")), ScriptedAnswer::json(200, signInTokens("kept-a", "kept-r"))});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, signedInUser)});
    auto& session = service(StoredAccountCredentials{"mine-a", "mine-r"});
    credentialItems.items[olderAccess] = "older-a";
    credentialItems.items[olderRefresh] = "older-r";

    credentialItems.failWrites = true;
    EXPECT_EQ(failure(run(session.login("a@example.com", "pw"))), "Network error: Failed to save to keychain");
    EXPECT_EQ(session.state().get(), AuthState::unauthenticated());
    EXPECT_TRUE(accounts.requestsTo("/auth/me").empty()) << "no user is fetched for tokens that were not kept";
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"mine-a", "mine-r"}));
    EXPECT_TRUE(credentialItems.items.contains(olderAccess) && credentialItems.items.contains(olderRefresh));
    EXPECT_EQ(requestsTo("/settings/auth/token").back().method, "DELETE");
    const auto lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Failed to store the account tokens: ", 0) == 0; }));

    credentialItems.failWrites = false;
    run(session.login("a@example.com", "pw")).value();
    EXPECT_TRUE(session.state().get().isAuthenticated());
    EXPECT_FALSE(credentialItems.items.contains(olderAccess));
    EXPECT_FALSE(credentialItems.items.contains(olderRefresh));
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"kept-a", "kept-r"}));
    expectNoSecretLeft({"lost-a", "lost-r", "kept-a", "kept-r", "mine-a", "mine-r", "older-a", "older-r"});
}

TEST_F(AuthServiceTest, BrowserSignInTokensTheStoreCannotKeepLeaveTheSessionAsItWas)
{
    accounts.script("GET", "/auth/google/start", {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})")});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, signedInUser)});
    auto& session = service(StoredAccountCredentials{"mine-a", "mine-r"});
    run(session.getGoogleAuthURL()).value();
    credentialItems.failWrites = true;
    EXPECT_EQ(failure(run(session.completeOAuthWithTokens({"cb-a", "cb-r", "bearer", 900}))),
              "Network error: Failed to save to keychain");
    EXPECT_FALSE(session.state().get().isAuthenticated());
    EXPECT_EQ(session.currentUser().get(), std::nullopt);
    EXPECT_FALSE(session.browserSignInPending());
    EXPECT_EQ(session.credentialStore().load(), (StoredAccountCredentials{"mine-a", "mine-r"}));
    EXPECT_FALSE(logged("Browser sign-in tokens saved"));
    expectNoSecretLeft({"cb-a", "cb-r", "mine-a", "mine-r"});
}

TEST_F(AuthServiceTest, EachBrowserSignInEndsByItsOwnTimeOutOrAFailedStart)
{
    accounts.script("GET", "/auth/google/start",
                    {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})"),
                     ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})"), ScriptedAnswer::json(500, "{}"),
                     ScriptedAnswer::json(200, R"({"authorization_url":"not an address"})")});
    auto& session = service();
    run(session.getGoogleAuthURL()).value();
    env.fastForwardBy(200s);
    run(session.getGoogleAuthURL()).value();
    env.fastForwardBy(150s);
    EXPECT_TRUE(session.browserSignInPending()) << "the first start's time-out does not end the second";
    env.fastForwardBy(151s);
    EXPECT_FALSE(session.browserSignInPending());
    EXPECT_TRUE(logged("Browser sign-in timed out"));

    EXPECT_EQ(failure(run(session.getGoogleAuthURL())), "Server error (code: 500)");
    EXPECT_FALSE(session.browserSignInPending()) << "a failed start blocks no sync";
    EXPECT_EQ(failure(run(session.getGoogleAuthURL())), "Network error: Invalid authorization URL");
    EXPECT_FALSE(session.browserSignInPending());
}

TEST_F(AuthServiceTest, SignOutAndDeletionDuringAPendingSignInStillClearTheBackendsToken)
{
    accounts.script("GET", "/auth/google/start", {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})")});
    accounts.script("POST", "/auth/logout", {ScriptedAnswer::json(500, "{}")});
    accounts.script("DELETE", "/account", {ScriptedAnswer::json(409, R"({"error":"e","message":"Cancel your plan first"})"),
                                           ScriptedAnswer::json(200, R"({"success":true,"message":"gone"})")});
    auto& session = service(StoredAccountCredentials{"a", "r"});
    run(session.getGoogleAuthURL()).value();
    run(session.logout()).value();
    EXPECT_EQ(requestsTo("/settings/auth").at(0).body, R"({"api_key_preference":"local","is_authenticated":false})");
    EXPECT_EQ(requestsTo("/settings/auth/token").at(0).method, "DELETE");
    EXPECT_EQ(accounts.requestsTo("/auth/logout").at(0).headers.get("Authorization"), "Bearer a");
    EXPECT_EQ(accounts.requestsTo("/auth/logout").at(0).body, "{}");
    EXPECT_EQ(session.credentialStore().load(), std::nullopt);
    EXPECT_TRUE(logged("User logged out"));

    EXPECT_EQ(failure(run(session.deleteAccount())), "Not authenticated");
    auto& stored = service(StoredAccountCredentials{"a", "r"});
    EXPECT_EQ(failure(run(stored.deleteAccount())), "Cancel your plan first");
    EXPECT_EQ(stored.credentialStore().load(), (StoredAccountCredentials{"a", "r"}));
    run(stored.deleteAccount()).value();
    EXPECT_EQ(stored.credentialStore().load(), std::nullopt);
    EXPECT_TRUE(logged("User account deleted"));
}

TEST_F(AuthServiceTest, SignOutSaysWhetherTheVaultKeptTheAccount)
{
    using Outcome = AccountCredentialStore::ClearOutcome;
    for (const auto& [vaultKeepsIt, outcome] : {std::pair{false, Outcome::cleared}, std::pair{true, Outcome::accountKeptInVault}}) {
        auto& session = service(StoredAccountCredentials{"a", "r"});
        credentialItems.keepAccount = vaultKeepsIt;
        EXPECT_EQ(run(session.logout()).value(), outcome) << vaultKeepsIt;
        EXPECT_EQ(session.state().get(), AuthState::unauthenticated());
        EXPECT_EQ(session.credentialStore().load(), std::nullopt) << "signed out in this process either way";
        EXPECT_EQ(logged("Signed out, but the vault kept the account"), vaultKeepsIt);
    }
}

TEST_F(AuthServiceTest, AFailedSettingsRequestSkipsTheTokenStep)
{
    backend->script("PUT", "/settings/auth", {ScriptedAnswer::json(500, "{}")});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, signedInUser)});
    auto& session = service(StoredAccountCredentials{"a", "r"});
    run(session.refreshUserData()).value();
    EXPECT_EQ(session.currentUser().get()->email, "a@example.com");
    EXPECT_EQ(session.state().get(), AuthState::unauthenticated()) << "refreshing the user leaves the state";
    EXPECT_TRUE(requestsTo("/settings/auth/token").empty());
    const auto lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Failed to sync auth settings to backend: ", 0) == 0; }));
}

TEST_F(AuthServiceTest, AStartedRestoreLoadsThePreferenceFirstAndTheSyncSendsTheManagersValue)
{
    platform::headless::HeadlessPlatform headless(
        platform::headless::HeadlessBundle::forExecutable(home.path() / "NuvloClient.app/Contents/MacOS/NuvloClient"),
        platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
        std::make_shared<platform::headless::CapturedOutputStream>());
    platform::installEnvironment(headless.environment());
    backend->script("GET", "/settings/auth",
                    {ScriptedAnswer::json(200, R"({"status":"success","settings":{"api_key_preference":"local","is_authenticated":false}})"),
                     ScriptedAnswer::json(200, R"({"status":"success","settings":{"api_key_preference":"own_keys","is_authenticated":false}})")});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, signedInUser)});
    const auto preferences = APIKeyPreferenceManager::make(client());
    env.settle();
    ASSERT_EQ(preferences->preference.get(), APIKeyPreference::useLocalModels);

    AuthService::Configuration configuration;
    configuration.accountServiceURL = accounts.url();
    configuration.backend = &client();
    configuration.preferences = preferences.get();
    configuration.log = log;
    credentialItems.store(StoredAccountCredentials{"a", "r"});
    credentialItems.configure(configuration);
    AuthService session(std::move(configuration));
    session.startRestore();
    run([](decltype(this) test) -> boost::asio::awaitable<void> {
        while (test->requestsTo("/settings/auth/token").empty())
            co_await runtime::sleepFor(100ms);
    }(this)).value();

    const auto settings = requestsTo("/settings/auth");
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[1].method, "GET") << "the restore's own load";
    EXPECT_EQ(settings[2].body, R"({"api_key_preference":"own_keys","is_authenticated":true,"user_email":"a@example.com"})");
    EXPECT_TRUE(logged("Session restored for: a@example.com"));
}

} // namespace
} // namespace nuvlo::testing
