#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "App/StartupLoading/StartupLoadingWebView.h"
#include "App/StartupLoading/StartupLoadingWindowController.h"
#include "Models/AppearanceSettings.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIError.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::NavigationResult;

// The start-up window in a bundle whose resources the test writes; the backend's start-up status
// is scripted: failing until `answersFrom` seconds, then `message`.
class StartupLoadingWindowTest : public PlatformTest {
protected:
    StartupLoadingWindowTest()
    {
        platform.mainBundle = platform::headless::HeadlessBundle::forExecutable(env.home() / "NuvloClient.app/Contents/MacOS/NuvloClient");
        platform::installEnvironment(platform.environment());
        platform.windows->setScreens({{1, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1055}}}});
        AestheticSystem::restoreInitialValues();
    }
    ~StartupLoadingWindowTest() override
    {
        controller.reset();
        env.runUntilIdle();
        AestheticSystem::restoreInitialValues();
    }

    std::filesystem::path assets() const { return *platform.mainBundle->resourcePath() / "StartupLoadingWindowAssets"; }
    std::filesystem::path page() const { return assets() / "src/entries/startup-loading.html"; }
    std::string pageURL() const { return FileURL::fromPath(page().string()); }
    void writePage() const
    {
        std::filesystem::create_directories(page().parent_path());
        std::ofstream(page()) << "<html></html>";
    }

    double elapsed() { return std::chrono::duration<double>(env.clock().now() - start).count(); }

    // Made as the launch makes it: completion hides the window and drops the controller.
    void makeWindow(std::optional<double> answersFrom = std::nullopt, std::string message = "Loading models")
    {
        start = env.clock().now();
        controller = StartupLoadingWindowController::make([this, answersFrom, message]() -> boost::asio::awaitable<StartupStatusResponse> {
            if (!answersFrom || elapsed() < *answersFrom)
                throw APIError::backendNotAvailable();
            co_return StartupStatusResponse{message};
        });
        window = controller->window();
        controller->viewModel()->onCompletionCallback = [this] {
            completions.push_back(elapsed());
            boost::asio::post(runtime::Runtime::current().mainExecutor(), [this] {
                if (controller)
                    controller->hideWindow();
                controller.reset();
            });
        };
        env.runUntilIdle();
    }

    std::shared_ptr<platform::headless::HeadlessWebView> webView() const
    {
        const auto made = platform.webViews->webViews();
        return made.empty() ? nullptr : made.back();
    }

    bool post(boost::json::value body, std::string url = {}, bool mainFrame = true)
    {
        const bool taken = webView()->postScriptMessage("startupLoadingWindowBridge", std::move(body),
                                                        url.empty() ? pageURL() : url, mainFrame);
        env.runUntilIdle();
        return taken;
    }

    // The page calls started so far, completed as they are read.
    std::vector<std::string> takeCalls()
    {
        env.runUntilIdle();
        std::vector<std::string> scripts;
        for (const auto& evaluation : webView()->pendingEvaluations()) {
            scripts.push_back(evaluation.script);
            webView()->completeEvaluation(evaluation.identifier, nullptr);
        }
        env.runUntilIdle();
        return scripts;
    }

    runtime::TimePoint start = env.clock().now();
    std::shared_ptr<StartupLoadingWindowController> controller;
    std::shared_ptr<platform::Window> window;
    std::vector<double> completions;
};

TEST_F(StartupLoadingWindowTest, TheWindowGrowsWithTheTextScaleButNeverShrinks)
{
    struct Case {
        double textScale;
        platform::Size size;
    };
    const std::vector<Case> cases{
        {0.9, {400, 188}}, {1.0, {400, 188}}, {1.1, {440, 207}}, {1.25, {500, 235}}, {1.4, {560, 263}}, {1.3, {500, 235}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textScale);
        AppearanceSettings settings;
        settings.textScale = c.textScale;
        AestheticSystem::load(settings.userValues());
        makeWindow();
        EXPECT_EQ(window->frame().size, c.size);
        EXPECT_EQ(window->frame().center(), (platform::Point{960, 540})) << "centred on the screen";
        EXPECT_EQ(window->level(), platform::WindowLevel::floating);
        EXPECT_TRUE(window->isVisible());
        // Collapsing goes to the compact size, which grows in width with the scale only.
        controller->collapseController()->setCollapsed(true);
        env.fastForwardBy(1s);
        EXPECT_EQ(window->frame().size.height, std::round(64 * std::max(1.0, c.size.width / 400)));
        controller->hideWindow();
        controller.reset();
    }
}

TEST_F(StartupLoadingWindowTest, WithoutAPageTheFailSafeEndsTheWindow)
{
    // The bundle has no start-up page: nothing loads, and nothing ever reports "drawnIn".
    makeWindow();
    EXPECT_EQ(webView()->loadCount(), 0u);
    env.fastForwardBy(119s);
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller->viewModel()->currentMessage(), StartupLoadingViewModel::slowStartMessage);
    env.fastForwardBy(10s);
    EXPECT_EQ(completions, std::vector<double>{120});
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isClosed()) << "closed, not only ordered out";
    EXPECT_FALSE(controller);
}

TEST_F(StartupLoadingWindowTest, ThePageLoadsAndItsDrawnInCompletesOnceTheBackendIsReady)
{
    writePage();
    makeWindow(3.0, "Launching interface");
    EXPECT_EQ(webView()->url(), pageURL());
    EXPECT_EQ(webView()->readAccessURL(), FileURL::fromPath(assets().string()));
    EXPECT_FALSE(webView()->drawsBackground());
    env.fastForwardBy(1s);
    EXPECT_TRUE(post(boost::json::object{{"type", "drawnIn"}, {"protocolVersion", 1}}));
    env.fastForwardBy(10s);
    EXPECT_EQ(completions, std::vector<double>{3.5});
}

TEST_F(StartupLoadingWindowTest, OnlyVersionOneMessagesFromTheStartupPagesMainFrameCount)
{
    writePage();
    makeWindow(0.0, "Launching interface");
    const auto drawnIn = [](boost::json::value version) {
        boost::json::object body{{"type", "drawnIn"}};
        if (!version.is_null())
            body["protocolVersion"] = version;
        return boost::json::value(body);
    };
    const std::string resources = FileURL::fromPath(platform.mainBundle->resourcePath()->string());
    struct Case {
        const char* name;
        boost::json::value body;
        std::string url;
        bool mainFrame;
    };
    const std::vector<Case> ignored{
        {"version 2", drawnIn(2), {}, true},
        {"version as the text \"1\"", drawnIn("1"), {}, true},
        {"no version", drawnIn(nullptr), {}, true},
        {"version true", drawnIn(true), {}, true},
        {"a sub-frame", drawnIn(1), {}, false},
        {"another page of the resources", drawnIn(1), resources + "/SettingsWebAssets/index.html", true},
        {"a page outside the resources", drawnIn(1), "file:///tmp/StartupLoadingWindowAssets/src/entries/startup-loading.html", true},
        {"a web page", drawnIn(1), "https://example.com/StartupLoadingWindowAssets/", true},
        {"an escape by dot segments", drawnIn(1), FileURL::fromPath(assets().string()) + "/%2E%2E/other.html", true},
        {"another type", boost::json::object{{"type", "DrawnIn"}, {"protocolVersion", 1}}, {}, true},
        {"not an object", boost::json::array{"drawnIn", 1}, {}, true},
    };
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(post(c.body, c.url, c.mainFrame));
    }
    // Ready from 1 s on: a counted "drawnIn" would have ended the window at 2 s.
    env.fastForwardBy(10s);
    EXPECT_TRUE(completions.empty()) << "no message counted as drawn";
    EXPECT_TRUE(post(drawnIn(1.0)));
    env.fastForwardBy(3s);
    EXPECT_EQ(completions, std::vector<double>{12});
}

TEST_F(StartupLoadingWindowTest, TheInitCallCarriesTheFirstMessageAndLaterOnesArriveAsStatus)
{
    writePage();
    makeWindow(0.0, "Loading models");
    env.fastForwardBy(1s);
    auto calls = takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].starts_with("window.nuvloStartupLoadingWindow.onThemeChanged(")) << "registered for the theme";
    EXPECT_EQ(calls[1], R"(window.nuvloStartupLoadingWindow.onStatus({"message":"Loading models"}))");

    EXPECT_TRUE(post(boost::json::object{{"type", "rendererReady"}, {"protocolVersion", 1}}));
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string lead = "window.nuvloStartupLoadingWindow.onInit(";
    ASSERT_TRUE(calls[0].starts_with(lead));
    const auto argument = json::parse(std::string_view(calls[0]).substr(lead.size(), calls[0].size() - lead.size() - 1));
    EXPECT_EQ(argument.at("message"), "Starting Nuvlo...");
    EXPECT_TRUE(argument.at("theme").is_object());
    EXPECT_TRUE(argument.at("fonts").as_object().contains("fontFamily"));
}

TEST_F(StartupLoadingWindowTest, ThemeChangesReachThePageUntilTheWindowIsHidden)
{
    writePage();
    makeWindow();
    takeCalls();
    AppearanceRefreshCoordinator::shared().refreshAll();
    const auto calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string lead = "window.nuvloStartupLoadingWindow.onThemeChanged(";
    ASSERT_TRUE(calls[0].starts_with(lead) && calls[0].ends_with(".fonts)")) << calls[0];
    const auto middle = calls[0].find(".theme, ");
    ASSERT_NE(middle, std::string::npos);
    const auto first = calls[0].substr(lead.size(), middle - lead.size());
    EXPECT_EQ(calls[0].substr(middle + 8, calls[0].size() - middle - 8 - 7), first) << "the same object twice";
    EXPECT_TRUE(json::parse(first).as_object().contains("theme"));

    auto view = webView();
    controller->hideWindow();
    AppearanceRefreshCoordinator::shared().refreshAll();
    env.runUntilIdle();
    EXPECT_TRUE(view->pendingEvaluations().empty());
    EXPECT_FALSE(view->postScriptMessage("startupLoadingWindowBridge",
                                         boost::json::object{{"type", "close"}, {"protocolVersion", 1}}, pageURL(), true))
        << "a message after hiding finds no handler";
    EXPECT_FALSE(view->hasNavigationHandler());
}

TEST_F(StartupLoadingWindowTest, CloseRequestsCompleteOnceAndNeverCloseTheWindow)
{
    writePage();
    makeWindow();
    auto keep = controller;
    EXPECT_TRUE(webView()->postScriptMessage("startupLoadingWindowBridge",
                                             boost::json::object{{"type", "close"}, {"protocolVersion", 1}}, pageURL(), true));
    EXPECT_FALSE(window->performClose());
    EXPECT_FALSE(window->isClosed()) << "a close request leaves the window to the hide";
    env.runUntilIdle();
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_TRUE(keep->viewModel()->didComplete());
    EXPECT_FALSE(keep->viewModel()->isMonitoring());
    EXPECT_FALSE(post(boost::json::object{{"type", "close"}, {"protocolVersion", 1}}));
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_TRUE(keep->didHide());
    keep->hideWindow();
    EXPECT_TRUE(window->isClosed()) << "the hide closed it";
}

// Once hidden nothing of the client holds the window any more, so the hide closes it: the window
// server keeps no hidden window that nothing can show or close again.
TEST_F(StartupLoadingWindowTest, HidingClosesTheWindowSoTheServerListsNoneUnheld)
{
    writePage();
    makeWindow();
    EXPECT_TRUE(post(boost::json::object{{"type", "close"}, {"protocolVersion", 1}}));
    EXPECT_FALSE(controller) << "the launch dropped the controller";
    EXPECT_TRUE(window->isClosed());
    window.reset();
    for (const auto& listed : platform.windows->windows())
        EXPECT_TRUE(listed->isVisible() || listed.use_count() > 2)
            << "hidden window \"" << listed->title() << "\" is listed but nothing holds it";
}

TEST_F(StartupLoadingWindowTest, CommandWIsACloseRequestThatEndsInTheOwnersHide)
{
    writePage();
    makeWindow();
    auto keep = controller;
    platform.keyEvents->deliverKeyEvent({.keyCode = 13,
                                          .modifiers = platform::KeyModifiers::command,
                                          .characters = "w",
                                          .charactersIgnoringModifiers = "w",
                                          .windowNumber = window->windowNumber()});
    env.runUntilIdle();
    // The key asks as the close button does: the launch completes, and its hide closes the window.
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_TRUE(keep->didHide());
    EXPECT_TRUE(window->isClosed());
}

TEST_F(StartupLoadingWindowTest, ThePageControlsMiniaturiseCollapseAndExpand)
{
    writePage();
    makeWindow();
    EXPECT_TRUE(post(boost::json::object{{"type", "collapse"}, {"protocolVersion", 1}}));
    env.fastForwardBy(1s);
    EXPECT_TRUE(controller->collapseController()->isCollapsed());
    EXPECT_EQ(window->frame().size.height, 64);
    EXPECT_TRUE(post(boost::json::object{{"type", "expand"}, {"protocolVersion", 1}}));
    env.fastForwardBy(1s);
    EXPECT_EQ(window->frame().size, (platform::Size{400, 188}));
    EXPECT_TRUE(post(boost::json::object{{"type", "minimize"}, {"protocolVersion", 1}}));
    EXPECT_TRUE(window->isMiniaturized());
}

TEST_F(StartupLoadingWindowTest, NavigationFailuresAndEarlyFinishesCountAsAFailedPage)
{
    auto bridge = StartupLoadingWebView::make();
    int failures = 0;
    bridge->onNavigationFailed = [&failures] { ++failures; };
    auto view = webView();
    EXPECT_TRUE(view->reportNavigation({NavigationResult::Kind::finished, {}}));
    EXPECT_EQ(failures, 1) << "finished before the page was asked for";
    writePage();
    bridge->loadContent("Starting Nuvlo...");
    EXPECT_TRUE(view->reportNavigation({NavigationResult::Kind::finished, {}}));
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(view->reportNavigation({NavigationResult::Kind::failed, "The network connection was lost."}));
    EXPECT_TRUE(view->reportNavigation({NavigationResult::Kind::failedProvisionally, "File not found."}));
    EXPECT_EQ(failures, 3);
    std::filesystem::remove(page());
    bridge->loadContent("Starting Nuvlo...");
    EXPECT_EQ(failures, 4) << "the page file is gone";
    EXPECT_EQ(view->loadCount(), 1u);
}

} // namespace
} // namespace nuvlo::testing
