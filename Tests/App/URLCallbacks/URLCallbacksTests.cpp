#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/Runtime/ManifestFixture.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/URLCallbacks/GetURLEventHandler.h"
#include "App/URLCallbacks/RuntimeDockIcon.h"
#include "App/URLCallbacks/URLDispatcher.h"
#include "Platform/NotificationCenter.h"
#include "Platform/JSON/Coding.h"
#include "Support/Logging/DevLogger.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {
namespace {

using Route = URLDispatcher::Route;

platform::AppleEvent getURLEvent(std::optional<boost::json::value> directObject)
{
    return {GetURLEventHandler::eventClass, GetURLEventHandler::eventID, std::move(directObject)};
}

class URLCallbacksTest : public PlatformTest {
protected:
    URLCallbacksTest()
    {
        dispatcher.handOverSignIn = [this](AuthTokens tokens) -> boost::asio::awaitable<bool> {
            signIns.push_back(std::move(tokens));
            if (signInFailure)
                throw std::runtime_error(*signInFailure);
            co_return true;
        };
        dispatcher.completeSlackOAuth = [this](std::string state, std::string code) -> boost::asio::awaitable<SlackOAuthCompleteResponse> {
            slackCalls.emplace_back(std::move(state), std::move(code));
            if (!slackAnswer)
                throw std::runtime_error("backend unreachable");
            co_return *slackAnswer;
        };
    }
    ~URLCallbacksTest() override { NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal()); }

    void registerHandler()
    {
        GetURLEventHandler::registerInNormalProfile(*platform.application,
                                                    [this](const std::vector<std::string>& urls) { dispatcher.open(urls); });
    }

    // Every line written so far, to the system log and through the log front end.
    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : platform.systemLog->entries())
            lines.push_back(entry.message);
        for (const auto& entry : devLog)
            lines.push_back(entry.text);
        return lines;
    }

    URLDispatcher dispatcher{platform.notifications};
    // The userInfo of every connection-completed notification so far.
    std::vector<boost::json::object> completions() const { return *posted; }

    std::vector<AuthTokens> signIns;
    std::optional<std::string> signInFailure;
    std::vector<std::pair<std::string, std::string>> slackCalls;
    std::optional<SlackOAuthCompleteResponse> slackAnswer = SlackOAuthCompleteResponse{"ok", std::nullopt, std::nullopt};
    std::shared_ptr<std::vector<boost::json::object>> posted = std::make_shared<std::vector<boost::json::object>>();
    runtime::Subscription completionObserver = platform.notifications->addObserver(
        std::string(URLDispatcher::mcpConnectionCompletedNotification),
        [posted = posted](const platform::Notification& n) { posted->push_back(n.userInfo); });
    std::vector<DevLogEntry> devLog;
    runtime::Subscription devLogTap = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLog.push_back(entry); });
};

TEST_F(URLCallbacksTest, ASignInCallbackReachesItsCompletionOnceAndItsQueryIsNeverLogged)
{
    registerHandler();
    const std::string callback =
        "nuvlo://auth/callback?access_token=tok%2Dsecret-1&refresh_token=refresh-secret-2&expires_in=3600#state-secret-3";
    ASSERT_TRUE(platform.application->receiveAppleEvent(getURLEvent(boost::json::value(callback))));
    env.runUntilIdle();

    EXPECT_EQ(signIns, (std::vector<AuthTokens>{{"tok-secret-1", "refresh-secret-2", "bearer", 3600}}));
    const auto lines = logLines();
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find('?'), std::string::npos) << line;
    }
    const auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("🚨🚨🚨 URL event handler REGISTERED successfully"));
    EXPECT_TRUE(has("🚨🚨🚨 handleGetURLEvent CALLED"));
    EXPECT_TRUE(has("[INFO] 🚨 handleGetURLEvent called"));
    EXPECT_TRUE(has("🚨🚨🚨 Extracted URL: nuvlo://auth/callback"));
    EXPECT_TRUE(has("[INFO] 🚨 Extracted URL from AppleEvent: nuvlo://auth/callback"));
    EXPECT_TRUE(has("[INFO] Opening URL 1: nuvlo://auth/callback"));
    EXPECT_TRUE(has("[INFO] Sign-in callback tokens: access 12 characters, refresh 16 characters"));
    EXPECT_TRUE(has("[INFO] Browser sign-in completed"));
    for (const auto& entry : devLog)
        EXPECT_EQ(entry.context, "AppDelegate") << entry.text;
}

TEST_F(URLCallbacksTest, AnOAuthCallbacksCodeAndStateAreNeitherLoggedNorPrinted)
{
    registerHandler();
    const std::string callback = "nuvlo://mcp/slack_oauth_callback?code=c0de-secret-1&state=st4te-secret-2";
    ASSERT_TRUE(platform.application->receiveAppleEvent(getURLEvent(boost::json::value(callback))));
    env.runUntilIdle();

    EXPECT_EQ(slackCalls, (std::vector<std::pair<std::string, std::string>>{{"st4te-secret-2", "c0de-secret-1"}}));
    auto lines = logLines();
    lines.push_back(platform.processInfo->capturedOutput()->text());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[INFO] Opening URL 1: nuvlo://mcp/slack_oauth_callback"), lines.end());
    for (const auto& line : lines)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(URLCallbacksTest, AnEventWithoutAUsableURLIsLoggedAndOpensNothing)
{
    registerHandler();
    const std::vector<std::optional<boost::json::value>> directObjects{
        std::nullopt, boost::json::value(42), boost::json::value("not a url"), boost::json::value("")};
    for (const auto& directObject : directObjects) {
        devLog.clear();
        ASSERT_TRUE(platform.application->receiveAppleEvent(getURLEvent(directObject)));
        EXPECT_EQ(devLog.back(), (DevLogEntry{DevLogLevel::error, "[ERROR] Failed to extract URL from AppleEvent", "AppDelegate"}));
        EXPECT_EQ(platform.systemLog->entries().back().message, "🚨🚨🚨 FAILED TO EXTRACT URL from AppleEvent");
    }
    EXPECT_TRUE(signIns.empty());
}

TEST_F(URLCallbacksTest, AValidationSessionHasNoGetURLHandler)
{
    ManifestFixture fixture(env.home());
    NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::validation(json::decode<ValidationSessionManifest>(fixture.json())));
    registerHandler();
    EXPECT_FALSE(platform.application->hasAppleEventHandler("GURL", "GURL"));
    EXPECT_FALSE(platform.application->receiveAppleEvent(getURLEvent(boost::json::value("nuvlo://auth/callback?access_token=t"))));
    EXPECT_TRUE(signIns.empty());
}

TEST_F(URLCallbacksTest, TheDispatcherKnowsThreeCallbacksAndIgnoresEveryOtherURL)
{
    const std::vector<std::pair<std::string, Route>> cases{
        {"nuvlo://auth/callback?access_token=a", Route::signInCompletion},
        {"nuvlo://mcp/connection_complete?server=files", Route::toolConnectionCompletion},
        {"nuvlo://mcp/slack_oauth_callback?code=c&state=s", Route::chatWorkspaceOAuthCompletion},
        {"nuvlo://auth/callback/", Route::ignored},
        {"nuvlo://mcp/callback", Route::ignored},
        {"nuvlo://other/callback", Route::ignored},
        {"https://auth/callback", Route::ignored},
        {"NUVLO-other://auth/callback", Route::ignored},
        {"nuvlo:/callback", Route::ignored},
        {"/auth/callback", Route::ignored},
    };
    for (const auto& [url, route] : cases)
        EXPECT_EQ(URLDispatcher::route(url), route) << url;
}

TEST_F(URLCallbacksTest, ASignInCallbackReadsItsTokensByTheQueryRules)
{
    struct Case {
        std::string query;
        std::optional<AuthTokens> handedOver;
    };
    const std::vector<Case> cases = {
        {"access_token=a&refresh_token=r", AuthTokens{"a", "r", "bearer", 900}},
        {"access_token=a&refresh_token=r&expires_in=abc&token_type=mac", AuthTokens{"a", "r", "bearer", 900}},
        {"access_token=a&refresh_token=r&expires_in=", AuthTokens{"a", "r", "bearer", 900}},
        {"access_token=a&refresh_token=r&expires_in=60&expires_in=%2B120&expires_in=12x", AuthTokens{"a", "r", "bearer", 120}},
        {"access_token=a&refresh_token=r&expires_in=-5", AuthTokens{"a", "r", "bearer", -5}},
        {"access_token=a&refresh_token=r&expires_in=9223372036854775808", AuthTokens{"a", "r", "bearer", 900}},
        {"access_token=a&refresh_token=r&expires_in=+-5", AuthTokens{"a", "r", "bearer", 900}},
        {"access_token=a&refresh_token=r&expires_in=+60", AuthTokens{"a", "r", "bearer", 60}},
        {"access_token=ab+cd/ef%2B&refresh_token=r+%20", AuthTokens{"ab+cd/ef+", "r+ ", "bearer", 900}},
        {"access_token=&refresh_token=r", AuthTokens{"", "r", "bearer", 900}},
        {"access_token=a", std::nullopt},
        {"access_token=a&refresh_token=r&access_token", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [query, handedOver] : cases) {
        signIns.clear();
        dispatcher.dispatch("nuvlo://auth/callback?" + query);
        env.runUntilIdle();
        EXPECT_EQ(signIns, handedOver ? std::vector<AuthTokens>{*handedOver} : std::vector<AuthTokens>{}) << query;
    }
    dispatcher.dispatch("nuvlo://auth/callback");
    signInFailure = "refused-secret";
    devLog.clear();
    dispatcher.dispatch("nuvlo://auth/callback?access_token=a&refresh_token=r");
    env.runUntilIdle();
    ASSERT_FALSE(devLog.empty());
    EXPECT_EQ(devLog.back().text.rfind("[INFO] Browser sign-in failed: refused-secret", 0), 0u) << devLog.back().text;
}

TEST_F(URLCallbacksTest, AQueryEndsWhereItsFragmentBegins)
{
    struct Case {
        std::string url;
        std::vector<AuthTokens> signIns;
        std::vector<boost::json::object> posted;
    };
    const std::vector<Case> cases = {
        {"nuvlo://auth/callback?#f", {}, {}},
        {"nuvlo://auth/callback?#", {}, {}},
        {"nuvlo://auth/callback?access_token=a&refresh_token=r#f=1", {{"a", "r", "bearer", 900}}, {}},
        {"nuvlo://auth/callback?access_token=a&refresh_token=r&#f", {{"a", "r", "bearer", 900}}, {}},
        {"nuvlo://mcp/connection_complete?#status=error", {}, {{{"status", "ok"}}}},
        {"nuvlo://mcp/connection_complete?server=a&#x", {}, {{{"server", "a"}, {"status", "ok"}}}},
        {"nuvlo://mcp/slack_oauth_callback?#or_desc", {},
         {{{"status", "error"}, {"message", "Slack did not return a usable authorization code."}, {"connector_id", "slack"}}}},
    };
    for (const auto& [url, expectedSignIns, expectedPosted] : cases) {
        signIns.clear();
        posted->clear();
        dispatcher.dispatch(url);
        env.runUntilIdle();
        EXPECT_EQ(signIns, expectedSignIns) << url;
        EXPECT_EQ(completions(), expectedPosted) << url;
    }
}

TEST_F(URLCallbacksTest, AToolConnectionCompletionPassesItsValuedItemsOn)
{
    dispatcher.open({"nuvlo://mcp/connection_complete", "nuvlo://mcp/connection_complete?status=error&message=denied%2Bquietly&flag&server=a&server=b",
                     "https://example.com/?access_token=x"});
    EXPECT_EQ(completions(), (std::vector<boost::json::object>{
                                 {{"status", "ok"}},
                                 {{"status", "error"}, {"message", "denied+quietly"}, {"server", "b"}}}));
    EXPECT_TRUE(signIns.empty());
}

TEST_F(URLCallbacksTest, EveryCallbackReadsAPlusAsAPlus)
{
    dispatcher.open({"nuvlo://mcp/connection_complete?status=ok+now&state=s+1&a+b=c%2Bd"});
    EXPECT_EQ(completions(), (std::vector<boost::json::object>{{{"status", "ok+now"}, {"state", "s+1"}, {"a+b", "c+d"}}}));
    struct Case {
        std::string query;
        std::vector<std::pair<std::string, std::string>> completed;
        boost::json::object posted;
    };
    const std::vector<Case> cases = {
        {"code=c+1&state=s+1", {{"s+1", "c+1"}}, {{"status", "ok"}, {"connector_id", "slack"}, {"state", "s+1"}}},
        {"error=access+denied&state=s+2", {}, {{"status", "error"}, {"message", "access+denied"}, {"connector_id", "slack"}, {"state", "s+2"}}},
        {"error=e&error_description=no+way", {}, {{"status", "error"}, {"message", "no+way"}, {"connector_id", "slack"}}},
    };
    for (const auto& [query, completed, expected] : cases) {
        posted->clear();
        slackCalls.clear();
        dispatcher.dispatch("nuvlo://mcp/slack_oauth_callback?" + query);
        env.runUntilIdle();
        EXPECT_EQ(slackCalls, completed) << query;
        EXPECT_EQ(completions(), std::vector<boost::json::object>{expected}) << query;
    }
}

TEST_F(URLCallbacksTest, AChatWorkspaceCallbackAlwaysEndsInOneNotification)
{
    MCPConnection connection;
    connection.id = "conn-1";
    struct Case {
        std::string query;
        std::optional<SlackOAuthCompleteResponse> answer;
        boost::json::object posted;
        bool asksBackend;
    };
    const std::vector<Case> cases = {
        {"code=c&state=s&error=access_denied&error_description=User%20said%20no", SlackOAuthCompleteResponse{"ok", {}, {}},
         {{"status", "error"}, {"message", "User said no"}, {"connector_id", "slack"}, {"state", "s"}}, false},
        {"code=c&error=access_denied", SlackOAuthCompleteResponse{"ok", {}, {}},
         {{"status", "error"}, {"message", "access_denied"}, {"connector_id", "slack"}}, false},
        {"code=c", SlackOAuthCompleteResponse{"ok", {}, {}},
         {{"status", "error"}, {"message", "Slack did not return a usable authorization code."}, {"connector_id", "slack"}}, false},
        {"code=c&state=s&state", SlackOAuthCompleteResponse{"ok", {}, {}},
         {{"status", "error"}, {"message", "Slack did not return a usable authorization code."}, {"connector_id", "slack"}}, false},
        {"code=c&state=s", SlackOAuthCompleteResponse{"ok", {}, {}}, {{"status", "ok"}, {"connector_id", "slack"}, {"state", "s"}}, true},
        {"code=c&state=s", SlackOAuthCompleteResponse{"connected", connection, "Linked"},
         {{"status", "connected"}, {"connector_id", "slack"}, {"state", "s"}, {"connection_id", "conn-1"}, {"message", "Linked"}}, true},
        {"code=c&state=s", std::nullopt,
         {{"status", "error"}, {"message", "Slack sign-in could not be completed: backend unreachable"}, {"connector_id", "slack"},
          {"state", "s"}},
         true},
    };
    for (const auto& [query, answer, expected, asksBackend] : cases) {
        posted->clear();
        slackCalls.clear();
        slackAnswer = answer;
        dispatcher.dispatch("nuvlo://mcp/slack_oauth_callback?" + query);
        env.runUntilIdle();
        EXPECT_EQ(completions(), std::vector<boost::json::object>{expected}) << query;
        EXPECT_EQ(slackCalls.size(), asksBackend ? 1u : 0u) << query;
    }
}

TEST_F(URLCallbacksTest, TheDockIconComesFromTheBundleOrStaysTheBundleIcon)
{
    EXPECT_TRUE(RuntimeDockIcon::applyRuntimeCircularDockIcon());
    EXPECT_EQ(platform.application->iconImage(), *platform.mainBundle->resourcePath() / "DockIcon.png");
    EXPECT_EQ(devLog.back(), (DevLogEntry{DevLogLevel::info, "[INFO] Applied runtime circular Dock icon", "AppDelegate"}));

    // A bundle without the image, and one whose image is no image.
    TemporaryDirectory resources;
    platform.mainBundle = std::make_shared<platform::headless::HeadlessBundle>(resources.path(), resources.path(),
                                                                               boost::json::object{});
    platform::installEnvironment(platform.environment());
    for (int attempt = 0; attempt < 2; ++attempt) {
        devLog.clear();
        EXPECT_FALSE(RuntimeDockIcon::applyRuntimeCircularDockIcon());
        EXPECT_EQ(devLog, (std::vector<DevLogEntry>{
                              {DevLogLevel::warning, "[WARN] Unable to load DockIcon.png for runtime Dock icon", "AppDelegate"}}));
        resources.write("DockIcon.png", "plain text, not an image");
    }
    EXPECT_EQ(platform.application->iconImage().filename(), "DockIcon.png");
    EXPECT_NE(platform.application->iconImage().parent_path(), resources.path()) << "the earlier icon stays";
}

} // namespace
} // namespace nuvlo::testing
