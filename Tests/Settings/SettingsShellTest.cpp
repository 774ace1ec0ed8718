#include "SettingsShellTest.h"

#include "Platform/JSON/Coding.h"
#include "Platform/WebView.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/DateDisplayPreferenceStore.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo::testing {

using namespace std::chrono_literals;

SettingsShellTest::SettingsShellTest()
    : platform(std::make_unique<platform::headless::HeadlessPlatform>(
          platform::headless::HeadlessBundle::forExecutable(home.path() / "NuvloClient.app/Contents/MacOS/NuvloClient"),
          platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
          std::make_shared<platform::headless::CapturedOutputStream>()))
{
    platform::installEnvironment(platform->environment());
    platform->windows->setScreens({{1, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1055}}}});
    AestheticSystem::restoreInitialValues();
    DateDisplayPreferenceStore::shared().update(DateDisplayStyle::relative);
    env.runUntilIdle();
}

SettingsShellTest::~SettingsShellTest()
{
    for (const auto& alert : platform->alerts->alerts())
        alert->abandonRun();
    drive();
    shell_.reset();
    eventSocket_.reset();
    env.runUntilIdle();
    AestheticSystem::restoreInitialValues();
    DateDisplayPreferenceStore::shared().update(DateDisplayStyle::relative);
    env.resetPlatformEnvironment();
    env.runUntilIdle();
}

NuvloWebViewConfigurationFactory::Options SettingsShellTest::webViewOptions()
{
    return {.webviewToken = WebViewBackendAccess::webviewToken(credentials),
            .backendPortProvider = [this] { return BackendPort{client().currentPort(), client().trustedBackendPort().has_value()}; },
            .trustedAssetRootPath = TrustedPageFrame::defaultRoot(),
            .blueprintReveal = true,
            .textScale = 1.0};
}

SettingsShellWindowController& SettingsShellTest::shell()
{
    if (!shell_) {
        run(client().updatePortAndCheckStatus()).value();
        client().settingsCaches().cachedAppearanceSettings.replace(cachedAppearance);
        if (!backend->settings("/settings/appearance"))
            backend->seedSettings("/settings/appearance", json::encodeJSON(cachedAppearance));
        shell_ = SettingsShellWindowController::make(client(), eventSocket(), [this] { return webViewOptions(); });
    }
    return *shell_;
}

std::shared_ptr<WebSocketService> SettingsShellTest::eventSocket()
{
    if (!eventSocket_)
        eventSocket_ = std::make_shared<WebSocketService>(client());
    return eventSocket_;
}

std::shared_ptr<platform::headless::HeadlessWebView> SettingsShellTest::webView() const
{
    const auto made = platform->webViews->webViews();
    return made.empty() ? nullptr : made.back();
}

std::string SettingsShellTest::pageURL() const
{
    const auto resources = *platform->mainBundle->resourcePath();
    return FileURL::fromPath((resources / "SettingsWebAssets/src/entries/appearance-settings.html").string());
}

void SettingsShellTest::post(std::string_view handler, boost::json::object body)
{
    EXPECT_TRUE(webView()->postScriptMessage(std::string(handler), std::move(body), pageURL(), true)) << handler;
    env.runUntilIdle();
}

void SettingsShellTest::ready(std::string_view handler) { post(handler, {{"type", "reactReady"}, {"protocolVersion", 1}}); }

std::vector<boost::json::object> SettingsShellTest::takeEvents(std::string_view pageObject)
{
    const std::string script = "window." + std::string(pageObject) + " && window." + std::string(pageObject) + ".onEvent(event)";
    std::vector<boost::json::object> events;
    for (const auto& call : takeCalls(script))
        if (const auto& event = call.second.at("event").as_object(); event.at("type") != "themeChanged")
            events.push_back(event);
    return events;
}

std::vector<std::pair<std::string, boost::json::object>> SettingsShellTest::takeCalls(std::string_view script)
{
    env.runUntilIdle();
    std::vector<std::pair<std::string, boost::json::object>> calls;
    auto view = webView();
    if (!view)
        return calls;
    for (const auto& evaluation : view->pendingEvaluations()) {
        if (evaluation.script != script)
            continue;
        calls.emplace_back(evaluation.script, evaluation.arguments);
        view->completeEvaluation(evaluation.identifier, nullptr);
    }
    env.runUntilIdle();
    return calls;
}

void SettingsShellTest::drive()
{
    for (int round = 0; round < 20; ++round) {
        env.settle();
        env.fastForwardBy(1ms);
    }
    env.settle();
}

std::vector<std::string> SettingsShellTest::handlerNames() const
{
    return webView()->configuration().userContentController->handlerNames(platform::ContentWorld::page);
}

} // namespace nuvlo::testing
