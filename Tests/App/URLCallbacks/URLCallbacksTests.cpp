#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/Runtime/ManifestFixture.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/URLCallbacks/GetURLEventHandler.h"
#include "App/URLCallbacks/RuntimeDockIcon.h"
#include "App/URLCallbacks/URLDispatcher.h"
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
        dispatcher.onSignInCompletion = [this](const URLDispatcher::QueryItems& items) { signIns.push_back(items); };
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
    std::vector<URLDispatcher::QueryItems> signIns;
    std::vector<DevLogEntry> devLog;
    runtime::Subscription devLogTap = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLog.push_back(entry); });
};

TEST_F(URLCallbacksTest, ASignInCallbackReachesItsCompletionOnceAndItsQueryIsNeverLogged)
{
    registerHandler();
    const std::string callback =
        "nuvlo://auth/callback?access_token=tok%2Dsecret-1&refresh_token=refresh-secret-2&expires_in=3600#state-secret-3";
    ASSERT_TRUE(platform.application->receiveAppleEvent(getURLEvent(boost::json::value(callback))));

    ASSERT_EQ(signIns.size(), 1u);
    EXPECT_EQ(signIns[0], (URLDispatcher::QueryItems{
                              {"access_token", "tok-secret-1"}, {"refresh_token", "refresh-secret-2"}, {"expires_in", "3600"}}));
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
    EXPECT_TRUE(has("[INFO] Opening URL: nuvlo://auth/callback"));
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

TEST_F(URLCallbacksTest, EachCompletionGetsItsOwnQueryItems)
{
    std::vector<URLDispatcher::QueryItems> oauth;
    dispatcher.onChatWorkspaceOAuthCompletion = [&oauth](const URLDispatcher::QueryItems& items) { oauth.push_back(items); };
    std::vector<boost::json::object> connections;
    auto observer = platform.notifications->addObserver(std::string(URLDispatcher::mcpConnectionCompletedNotification),
                                                        [&connections](const platform::Notification& n) {
                                                            connections.push_back(n.userInfo);
                                                        });
    dispatcher.open({"nuvlo://mcp/connection_complete?server=files%20and%20folders",
                     "nuvlo://mcp/slack_oauth_callback?code=c1&state=s1&error=&error_description=denied%2Bquietly",
                     "https://example.com/?access_token=x"});
    EXPECT_EQ(connections, (std::vector<boost::json::object>{{{"server", "files and folders"}}}));
    EXPECT_EQ(oauth, (std::vector<URLDispatcher::QueryItems>{
                         {{"code", "c1"}, {"state", "s1"}, {"error", ""}, {"error_description", "denied+quietly"}}}));
    EXPECT_TRUE(signIns.empty());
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
