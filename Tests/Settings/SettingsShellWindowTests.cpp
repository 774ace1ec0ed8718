// The settings window: one build per show while open, the pending navigation after the page's
// ready message, every pane's handler on one web view, and the teardown.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "SettingsShellTest.h"
#include "Platform/Window.h"
#include "Settings/Appearance/AppearanceSettingsPane.h"
#include "Settings/Appearance/ReactAppearanceSettingsWebView.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

using SettingsShellWindow = SettingsShellTest;

const std::set<std::string> paneHandlers{
    "nuvloAppearanceSettingsBridge", "nuvloHotkeySettingsBridge", "nuvloProfileSettingsBridge",
    "nuvloMacContactsSettingsBridge", "nuvloDateTimeSettingsBridge", "nuvloAppearanceThemesBridge",
    "nuvloMemoryIntelligenceSettingsBridge", "nuvloWritingExamplesSettingsBridge", "nuvloModelsSettingsBridge",
    "nuvloTranscriptionApiModelsBridge", "nuvloCloudTranscriptionBridge", "nuvloReasoningApiModelsBridge",
    "nuvloCustomModelsBridge", "nuvloBrowserAutomationSettingsBridge", "nuvloReasoningDefaultsSettingsBridge",
    "nuvloSkillsSettingsBridge", "nuvloMemoriesSettingsBridge", "nuvloProactiveSuggestionsSettingsBridge",
    "nuvloActivityCaptureSettingsBridge", "nuvloMeetingDetectionSettingsBridge", "nuvloMeetingAutomationSettingsBridge",
    "nuvloAccountSettingsBridge", "nuvloTranscriptionSettingsBridge", "nuvloTranscriptionHistoryBridge",
    "nuvloPermissionsApplicationBridge", "nuvloPermissionsCommandSecurityBridge", "nuvloConnectionsSettingsBridge",
    "nuvloHomeSettingsBridge", "nuvloSettingsShellBridge"};

const std::string navigateScript = "window.nuvloSettingsShell && window.nuvloSettingsShell.navigate(event)";

std::set<std::string> withoutCredentialHandler(std::vector<std::string> names)
{
    std::set<std::string> panes(names.begin(), names.end());
    panes.erase("nuvloBackendCredentials");
    return panes;
}

TEST_F(SettingsShellWindow, ShowingTwiceBuildsOnceAndBringsTheWindowBack)
{
    shell().show();
    const auto window = shell().window();
    ASSERT_TRUE(window);
    window->miniaturize();
    shell().show();

    EXPECT_EQ(platform->webViews->webViews().size(), 1u);
    EXPECT_EQ(shell().window(), window);
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(window->title(), "Settings");
    EXPECT_EQ(window->sizeLimits().contentMinSize, (platform::Size{1000, 700}));
    EXPECT_TRUE(platform->application->isActive());
}

TEST_F(SettingsShellWindow, ANavigationWaitsForTheReadyPageAndFollowsTheAppearanceInit)
{
    shell().pendingSettingsShellNavigation = SettingsShellWindowController::Navigation{{"tabId", "transcription"}, {"subTabId", "history"}};
    shell().show();
    EXPECT_TRUE(takeCalls(navigateScript).empty());

    for (const auto& wrongVersion : {boost::json::value(2), boost::json::value("1")})
        post("nuvloAppearanceSettingsBridge", {{"type", "reactReady"}, {"protocolVersion", wrongVersion}});
    EXPECT_TRUE(takeEvents("nuvloAppearanceSettings").empty());
    EXPECT_FALSE(shell().isSettingsPageReady());

    ready("nuvloAppearanceSettingsBridge");
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 1u);
    const auto& init = events[0];
    EXPECT_EQ(init.at("type"), "init");
    EXPECT_EQ(init.at("protocolVersion"), 1);
    for (const auto* key : {"revision", "availableFonts", "settings", "theme", "fonts"})
        EXPECT_TRUE(init.contains(key)) << key;
    const auto& settings = init.at("settings").as_object();
    EXPECT_EQ(settings.size(), 23u);
    for (const auto* key : {"backgroundColorRed", "processingAccentColorBlue", "preferredFont", "surfaceFinish",
                            "blueprintReveal", "agentTaskChainExpansion", "textScale"})
        EXPECT_TRUE(settings.contains(key)) << key;

    const auto navigations = takeCalls(navigateScript);
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].second.at("event"), (boost::json::object{{"tabId", "transcription"}, {"subTabId", "history"}}));

    shell().show();
    EXPECT_TRUE(takeCalls(navigateScript).empty());
    shell().pendingSettingsShellNavigation = SettingsShellWindowController::Navigation{{"tabId", "appearance"}};
    shell().show();
    EXPECT_EQ(takeCalls(navigateScript).size(), 1u);
}

TEST_F(SettingsShellWindow, ANavigationLeftPendingAtCloseIsDropped)
{
    shell().pendingSettingsShellNavigation = SettingsShellWindowController::Navigation{{"tabId", "models"}};
    shell().show();
    shell().window()->close();
    EXPECT_FALSE(shell().pendingSettingsShellNavigation);

    shell().show();
    ready("nuvloAppearanceSettingsBridge");
    EXPECT_TRUE(takeCalls(navigateScript).empty());
}

TEST_F(SettingsShellWindow, EveryPaneHandlerIsRegisteredOncePerBuildAndRemovedAtClose)
{
    shell().show();
    const auto first = webView();
    EXPECT_EQ(withoutCredentialHandler(handlerNames()), paneHandlers);

    shell().window()->close();
    EXPECT_TRUE(withoutCredentialHandler(first->configuration().userContentController->handlerNames(
                                             platform::ContentWorld::page))
                    .empty());
    EXPECT_FALSE(shell().pane<AppearanceSettingsPane>().appearanceWebView());
    EXPECT_FALSE(shell().isSettingsPageReady());

    shell().show();
    ASSERT_NE(webView(), first);
    EXPECT_EQ(withoutCredentialHandler(handlerNames()), paneHandlers);
}

TEST_F(SettingsShellWindow, EveryClosePathEndsThePage)
{
    const std::vector<std::pair<std::string, std::function<void()>>> paths{
        {"close button", [this] { shell().window()->performClose(); }},
        {"page's close", [this] { post("nuvloSettingsShellBridge", {{"type", "close"}}); }},
    };
    for (const auto& [name, close] : paths) {
        shell().pendingSettingsShellNavigation = SettingsShellWindowController::Navigation{{"tabId", "transcription"}, {"subTabId", "history"}};
        shell().show();
        ready("nuvloAppearanceSettingsBridge");
        std::weak_ptr<platform::WebView> page = webView();
        close();
        drive();
        EXPECT_TRUE(page.expired()) << name;
        EXPECT_FALSE(shell().window()) << name;
    }
}

TEST_F(SettingsShellWindow, ClosingDuringAPreviewRestoresTheSavedAppearance)
{
    cachedAppearance.preferredFont = "Arial";
    shell().show();
    ready("nuvloAppearanceSettingsBridge");
    auto draft = ReactAppearanceSettingsDraftPayload::pageSettings(cachedAppearance);
    draft["preferredFont"] = "Menlo";
    post("nuvloAppearanceSettingsBridge", {{"type", "previewDraft"}, {"draft", draft}});
    ASSERT_TRUE(shell().pane<AppearanceSettingsPane>().hasUnsavedAppearanceDraft());
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Menlo");

    shell().window()->close();
    EXPECT_FALSE(shell().pane<AppearanceSettingsPane>().hasUnsavedAppearanceDraft());
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Arial");
    EXPECT_EQ(shell().pane<AppearanceSettingsPane>().draftSettings, cachedAppearance);
}

TEST_F(SettingsShellWindow, TheShellBridgeClosesMinimisesAndCollapsesTheWindow)
{
    shell().show();
    const auto window = shell().window();
    post("nuvloSettingsShellBridge", {{"type", "collapse"}});
    env.fastForwardBy(std::chrono::seconds(2));
    EXPECT_LT(window->frame().size.width, 1100);
    post("nuvloSettingsShellBridge", {{"type", "expand"}});
    env.fastForwardBy(std::chrono::seconds(2));
    EXPECT_EQ(window->frame().size, (platform::Size{1100, 800}));
    post("nuvloSettingsShellBridge", {{"type", "minimize"}});
    EXPECT_TRUE(window->isMiniaturized());
    post("nuvloSettingsShellBridge", {{"type", "maximize"}});
    EXPECT_FALSE(window->isClosed());
    post("nuvloSettingsShellBridge", {{"type", "close"}});
    EXPECT_TRUE(window->isClosed());
}

TEST_F(SettingsShellWindow, ThePageHostInjectsTheBackendAddressAndLoadsThePageWhenPresent)
{
    shell().show();
    const auto& scripts = webView()->configuration().userContentController->userScripts();
    const auto config = std::find_if(scripts.begin(), scripts.end(), [](const platform::UserScript& script) {
        return script.source.starts_with("window.nuvloSettingsConfig = ");
    });
    ASSERT_NE(config, scripts.end());
    EXPECT_EQ(config->source, "window.nuvloSettingsConfig = {\"apiBaseUrl\":\"" + client().baseURL() + "\"};");
    EXPECT_TRUE(config->mainFrameOnly);
    EXPECT_FALSE(webView()->url()) << "no page in the resources: nothing is loaded";
    EXPECT_FALSE(webView()->drawsBackground());

    shell().window()->close();
    const auto page = *platform->mainBundle->resourcePath() / "SettingsWebAssets/src/entries/appearance-settings.html";
    std::filesystem::create_directories(page.parent_path());
    std::ofstream(page) << "<html></html>";
    shell().show();
    EXPECT_EQ(webView()->url(), pageURL());
    EXPECT_EQ(webView()->readAccessURL(),
              FileURL::fromPath((*platform->mainBundle->resourcePath() / "SettingsWebAssets").string()));
}

} // namespace
} // namespace nuvlo::testing
