// The permissions page on the headless web view: a status only when the page asks or after a
// request, each request's own moment for the new status, the privacy panes, the window requests,
// and a page that cannot load.
#include <fstream>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/Onboarding/SetupPermissionsWebView.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/WebView.h"
#include "Support/DispatchedPageEvents.h"
#include "Support/Logging/DevLogger.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

class SetupPermissionsWebViewTest : public testing::AppDelegateTest {
protected:
    SetupPermissionsWebViewTest()
    {
        std::filesystem::create_directories(page().parent_path());
        std::ofstream(page()) << "<html></html>";
    }
    ~SetupPermissionsWebViewTest() override
    {
        view.reset();
        env.runUntilIdle();
    }

    std::filesystem::path page() const
    {
        return *platform->mainBundle->resourcePath() / "SetupAssistantWebAssets/src/entries/setup-permissions.html";
    }
    void make()
    {
        SetupPermissionsWebView::Callbacks callbacks;
        callbacks.onContinueRequested = [this] { requests.push_back("continue"); };
        callbacks.onCollapseRequested = [this] { requests.push_back("collapse"); };
        callbacks.onLoadFailed = [this] { requests.push_back("load failed"); };
        view = SetupPermissionsWebView::make(client(), true, std::move(callbacks), {});
        webView = platform->webViews->webViews().back();
        env.runUntilIdle();
        statusEvents();
    }
    void act(const std::string& name, boost::json::value payload = nullptr)
    {
        boost::json::object body{{"name", name}};
        if (!payload.is_null())
            body.emplace("payload", std::move(payload));
        webView->postScriptMessage("setupAssistant", std::move(body), FileURL::fromPath(page().string()), true);
        env.settle();
    }
    // The permissions of the status events sent so far, completed as they are read.
    std::vector<boost::json::object> statusEvents()
    {
        env.runUntilIdle();
        std::vector<boost::json::object> found;
        for (const auto& detail : testing::takeDispatchedEventDetails(*webView, "setupAssistantPermissionStatus"))
            found.push_back(detail.at("permissions").as_object());
        return found;
    }

    std::shared_ptr<SetupPermissionsWebView> view;
    std::shared_ptr<platform::headless::HeadlessWebView> webView;
    std::vector<std::string> requests;
    std::vector<DevLogEntry> entries;
    runtime::Subscription tap = DevLogger::shared().tap([this](const DevLogEntry& entry) { entries.push_back(entry); });
};

TEST_F(SetupPermissionsWebViewTest, TheConfigurationNamesTheReturningUserAndAStatusComesOnlyWhenAsked)
{
    make();
    const auto& scripts = webView->configuration().userContentController->userScripts();
    EXPECT_TRUE(std::ranges::any_of(scripts, [](const auto& script) {
        return script.source.starts_with("window.nuvloSetupAssistantConfig = ") && script.source.find("\"isReturningUserCheck\":true") != std::string::npos;
    }));
    EXPECT_TRUE(statusEvents().empty());
    platform->accessibility->setTrusted(false);
    act("requestPermissionStatus");
    const auto events = statusEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].size(), 5u);
    EXPECT_EQ(events[0].at("accessibility"), "denied");
    EXPECT_EQ(events[0].at("microphone"), "granted");
}

TEST_F(SetupPermissionsWebViewTest, EachRequestSendsTheNewStatusAtItsOwnMoment)
{
    make();
    platform->microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::notDetermined);
    act("requestPermission", {{"kind", "microphone"}});
    EXPECT_TRUE(statusEvents().empty());
    platform->microphonePermission->answer(true);
    env.runUntilIdle();
    const auto microphone = statusEvents();
    ASSERT_EQ(microphone.size(), 1u);
    EXPECT_EQ(microphone[0].at("microphone"), "granted");

    struct Case {
        const char* kind;
        std::function<bool()> requested;
    };
    const std::vector<Case> cases{
        {"accessibility", [&] { return platform->accessibility->promptsShown() == 1; }},
        {"screen_recording", [&] { return platform->screenCapture->accessRequests() == 1; }},
        {"apple_events", [&] { return platform->scriptInterpreter->sourcesRun().back() == "tell application \"System Events\" to launch"; }},
        {"input_monitoring", [&] { return platform->workspace->openedURLs().back() == "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"; }},
    };
    for (const auto& c : cases) {
        act("requestPermission", {{"kind", c.kind}});
        EXPECT_TRUE(c.requested()) << c.kind;
        env.fastForwardBy(999ms);
        EXPECT_TRUE(statusEvents().empty()) << c.kind;
        env.fastForwardBy(1ms);
        EXPECT_EQ(statusEvents().size(), 1u) << c.kind;
    }
    // Without a kind, or with one not known: only a warning.
    entries.clear();
    act("requestPermission");
    act("requestPermission", {{"kind", "camera"}});
    env.fastForwardBy(2s);
    EXPECT_TRUE(statusEvents().empty());
    EXPECT_EQ(std::ranges::count_if(entries, [](const auto& entry) { return entry.level == DevLogLevel::warning; }), 2);
}

TEST_F(SetupPermissionsWebViewTest, APageClosedDuringTheDelayGetsNothing)
{
    make();
    act("requestPermission", {{"kind", "accessibility"}});
    const auto evaluationsBefore = webView->pendingEvaluations().size();
    view.reset();
    env.fastForwardBy(2s);
    EXPECT_EQ(webView->pendingEvaluations().size(), evaluationsBefore);
}

TEST_F(SetupPermissionsWebViewTest, SystemSettingsOpensThePaneOfTheKindAndWindowRequestsGoToTheHost)
{
    make();
    act("openSystemSettings", {{"kind", "microphone"}});
    act("openSystemSettings");
    act("openSystemSettings", {{"kind", "camera"}});
    EXPECT_EQ(platform->workspace->openedURLs(),
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone",
                                        "x-apple.systempreferences:com.apple.preference.security?Privacy",
                                        "x-apple.systempreferences:com.apple.preference.security?Privacy"}));
    act("continueSetupAssistant", {{"ignored", true}});
    act("collapseSetupAssistant");
    act("ContinueSetupAssistant");
    EXPECT_EQ(requests, (std::vector<std::string>{"continue", "collapse"}));
}

TEST_F(SetupPermissionsWebViewTest, AMissingPageFailsTheLoadOnce)
{
    std::filesystem::remove(page());
    make();
    EXPECT_EQ(requests, std::vector<std::string>{"load failed"});
    EXPECT_FALSE(webView->url());
}

} // namespace
} // namespace nuvlo
