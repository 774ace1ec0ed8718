// A browser sign-in's callback as the system delivers it: a URL event to the application, through
// the delegate's dispatcher, to its account session, which talks to a stand-in account service.
// Any page can open such a URL while a sign-in waits.
#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/URLCallbacks/GetURLEventHandler.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Services/Auth/AuthClient.h"
#include "Services/Auth/CredentialVault.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::testing {
namespace {

constexpr auto callbackUser = R"({"id":"u1","email":"a@example.com","created_at":"2024-05-01T12:00:00Z"})";
constexpr auto completedTrace = "[INFO] Browser sign-in completed";
constexpr auto refusedTrace = "[INFO] Browser sign-in callback refused by the account session";

class BrowserSignInCallbackTest : public AppDelegateTest {
protected:
    // The vault's copy in memory is the process's: this test's keychain starts empty, and so does it.
    BrowserSignInCallbackTest()
    {
        CredentialVault::shared().cached.reset();
        platform->userDefaults->standard()->set(AuthClient::baseURLDefaultsKey, boost::json::string(accounts.url()));
        backend->script("PUT", "/settings/auth", {ScriptedAnswer::json(200, R"({"status":"success"})")});
        backend->script("", "/settings/auth/token", {ScriptedAnswer::json(200, R"({"status":"success"})")});
        accounts.script("GET", "/auth/google/start", {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})")});
        accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, callbackUser)});
    }

    ~BrowserSignInCallbackTest() override { CredentialVault::shared().cached.reset(); }

    void startBrowserSignIn()
    {
        run(auth->getGoogleAuthURL()).value();
        ASSERT_TRUE(auth->browserSignInPending());
    }

    // As the system opens a URL: a "GURL" event to the application.
    void openURL(const std::string& url)
    {
        const platform::AppleEvent event{GetURLEventHandler::eventClass, GetURLEventHandler::eventID, boost::json::value(url)};
        ASSERT_TRUE(platform->application->receiveAppleEvent(event));
        env.settle();
    }

    std::size_t bytesTheAccountServiceReceived() const
    {
        const auto received = accounts.receivedBytes();
        return std::accumulate(received.begin(), received.end(), std::size_t(0),
                               [](std::size_t sum, const std::string& bytes) { return sum + bytes.size(); });
    }

    // The platform's log, which the session writes to, and the dispatcher's traces.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> all;
        for (const auto& entry : platform->systemLog->entries())
            all.push_back(entry.message);
        for (const auto& entry : devLog)
            all.push_back(entry.text);
        return all;
    }

    bool traced(const std::string& text) const
    {
        return std::any_of(devLog.begin(), devLog.end(), [&text](const DevLogEntry& entry) { return entry.text == text; });
    }

    StandInBackend accounts;
    std::vector<DevLogEntry> devLog;
    runtime::Subscription devLogTap = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLog.push_back(entry); });
};

TEST_F(BrowserSignInCallbackTest, ACallbackWhoseTokensCannotBeBearerCredentialsSendsAndStoresNothingAndTheSignInWaits)
{
    startBrowserSignIn();
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"a header line", "access_token=x%0D%0AX-Injected:%20yes&refresh_token=r"},
        {"a request of its own",
         "access_token=x%0D%0A%0D%0AGET%20/auth/smuggled%20HTTP/1.1%0D%0AHost:%20127.0.0.1%0D%0A%0D%0A&refresh_token=r"},
        {"a token of 1 MB", "access_token=" + std::string(std::size_t(1) << 20, 'a') + "&refresh_token=r"},
        {"a space", "access_token=a%20b&refresh_token=r"},
        {"a quote", "access_token=a%22b&refresh_token=r"},
        {"an empty access token", "access_token=&refresh_token=r"},
        {"a refresh token with a line break", "access_token=a&refresh_token=r%0D%0AX-Injected:%20yes"},
        {"\"=\" inside a token", "access_token=a%3Db&refresh_token=r"},
    };
    const auto requests = accounts.requestCount();
    const auto bytes = bytesTheAccountServiceReceived();
    const auto syncs = requestsTo("/settings/auth").size();
    for (const auto& [label, query] : refused) {
        openURL("nuvlo://auth/callback?" + query);
        EXPECT_EQ(accounts.requestCount(), requests) << label;
        EXPECT_EQ(bytesTheAccountServiceReceived(), bytes) << label;
        EXPECT_TRUE(auth->browserSignInPending()) << label;
        EXPECT_FALSE(auth->state().get().isAuthenticated()) << label;
        EXPECT_EQ(auth->credentialStore().load(), std::nullopt) << label;
    }
    EXPECT_EQ(requestsTo("/settings/auth").size(), syncs) << "a refused callback syncs nothing";

    openURL("nuvlo://auth/callback?access_token=good-a.b_c~d%2Be/f%3D%3D&refresh_token=good-r&expires_in=60");
    EXPECT_FALSE(auth->browserSignInPending());
    EXPECT_TRUE(auth->state().get().isAuthenticated());
    EXPECT_EQ(auth->credentialStore().load(), (StoredAccountCredentials{"good-a.b_c~d+e/f==", "good-r"}));
    const auto asked = accounts.requestsTo("/auth/me");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].headers.get("Authorization"), "Bearer good-a.b_c~d+e/f==");
    for (const auto& line : lines())
        for (const std::string secret : {"Injected", "smuggled", "good-a", "good-r", "aaaaaaaa"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(BrowserSignInCallbackTest, OnlyACallbackTheSessionTookIsTracedAsACompletion)
{
    struct Case {
        std::string label;
        bool signInWaiting;
        std::string query;
        std::string sessionLine;
        std::string trace;
    };
    const std::vector<Case> cases = {
        {"no browser sign-in waiting", false, "access_token=a&refresh_token=r",
         "Sign-in callback dropped: no browser sign-in is pending", refusedTrace},
        {"tokens that cannot be bearer credentials", true, "access_token=a%20b&refresh_token=r",
         "Sign-in callback dropped: its tokens are malformed", refusedTrace},
        {"a sound callback", true, "access_token=a&refresh_token=r", "OAuth completed via URL callback for: a@example.com",
         completedTrace},
    };
    for (const auto& c : cases) {
        if (c.signInWaiting && !auth->browserSignInPending())
            startBrowserSignIn();
        devLog.clear();
        platform->systemLog->clear();
        openURL("nuvlo://auth/callback?" + c.query);
        const auto written = lines();
        EXPECT_NE(std::find(written.begin(), written.end(), c.sessionLine), written.end()) << c.label;
        EXPECT_TRUE(traced(c.trace)) << c.label;
        EXPECT_EQ(traced(completedTrace), c.trace == completedTrace) << c.label;
        EXPECT_EQ(traced(refusedTrace), c.trace == refusedTrace) << c.label;
    }
}

} // namespace
} // namespace nuvlo::testing
