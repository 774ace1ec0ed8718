// The setup pages' injected scripts, run for real in headless Chromium: the configuration global
// before the page's own scripts, the console lines forwarded to the log, the theme refresh that
// keeps the other keys, and the bridge's reading of the page's messages.
#include <fstream>

#include <gtest/gtest.h>

#include "App/Onboarding/SetupPageHost.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Chromium/ChromiumPage.h"
#include "Support/Logging/DevLogger.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

namespace json = boost::json;

class SetupPageScriptsInChromium : public PlatformTest {
protected:
    SetupPageScriptsInChromium()
    {
        AestheticSystem::restoreInitialValues();
        std::filesystem::create_directories(page().parent_path());
        // The page reads the global while it loads, before any native call.
        std::ofstream(page()) << "<!doctype html><html><head><script>window.__seenAtLoad = "
                                 "Object.keys(window.nuvloSetupAssistantConfig || {}).sort();</script></head><body></body></html>";
        host = SetupPageHost::make("src/entries/setup-assistant.html", configuration, "SetupAssistant", {},
                                   [this](const std::string& name, const std::optional<json::object>& payload,
                                          const std::optional<std::string>& requestId) {
                                       messages.push_back({name, payload.has_value(), requestId});
                                   });
        host->loadPage("[test] ");
        tab = std::make_unique<ChromiumPage>(harness, platform.webViews->webViews().back());
        tab->load(FileURL::fromPath(page().string()));
    }

    std::filesystem::path page() const
    {
        return *platform.mainBundle->resourcePath() / "SetupAssistantWebAssets/src/entries/setup-assistant.html";
    }

    struct Message {
        std::string name;
        bool hasPayload;
        std::optional<std::string> requestId;
        bool operator==(const Message&) const = default;
    };

    const json::object configuration{{"apiBaseUrl", "http://127.0.0.1:8765"},
                                     {"theme", AestheticWebPayload::themePayload()},
                                     {"fonts", AestheticWebPayload::fontPayload()},
                                     {"systemShortcutConflicts", json::array{}}};
    ChromiumHarness harness{env};
    std::shared_ptr<SetupPageHost> host;
    std::unique_ptr<ChromiumPage> tab;
    std::vector<Message> messages;
    std::vector<DevLogEntry> entries;
    runtime::Subscription logTap = DevLogger::shared().tap([this](const DevLogEntry& entry) { entries.push_back(entry); });
};

TEST_F(SetupPageScriptsInChromium, TheGlobalIsThereBeforeThePageAndSurvivesAThemeChange)
{
    const json::array keys{"apiBaseUrl", "fonts", "systemShortcutConflicts", "theme"};
    EXPECT_EQ(tab->evaluate("window.__seenAtLoad"), keys);
    tab->evaluate("window.__themeEvents = []; window.addEventListener('setupAssistantThemeChanged', "
                  "e => window.__themeEvents.push(Object.keys(e.detail).sort())); "
                  "window.nuvloSetupAssistantConfig.theme = null; true");
    host->refreshAppearance();
    harness.waitUntil([&] { return tab->evaluate("window.__themeEvents.length") == 1; }, "the theme event");
    EXPECT_EQ(tab->evaluate("Object.keys(window.nuvloSetupAssistantConfig).sort()"), keys);
    EXPECT_EQ(tab->evaluate("window.nuvloSetupAssistantConfig.apiBaseUrl"), "http://127.0.0.1:8765");
    EXPECT_EQ(tab->evaluate("window.nuvloSetupAssistantConfig.theme !== null"), true);
    EXPECT_EQ(tab->evaluate("window.__themeEvents[0]"), (json::array{"fonts", "theme"}));
}

TEST_F(SetupPageScriptsInChromium, ConsoleLinesAndMessagesReachTheNativeSide)
{
    EXPECT_EQ(tab->evaluate("console.log('hi', 2); console.warn('careful'); true"), true);
    tab->evaluate("window.webkit.messageHandlers.setupAssistant.postMessage({name: 'setupAssistantReady', requestId: 5});"
                  "window.webkit.messageHandlers.setupAssistant.postMessage({name: 'a', payload: {}, requestId: 'r1'});"
                  "window.webkit.messageHandlers.setupAssistant.postMessage({payload: {}}); true");
    harness.waitUntil([&] { return messages.size() == 2; }, "the page's messages");
    EXPECT_EQ(messages, (std::vector<Message>{{"setupAssistantReady", false, std::nullopt}, {"a", true, "r1"}}));
    std::vector<std::string> lines;
    for (const auto& entry : entries)
        if (entry.text.find(" JS ") != std::string::npos)
            lines.push_back(entry.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"[INFO] [SetupAssistant JS log] hi 2", "[INFO] [SetupAssistant JS warn] careful"}));
}

} // namespace
} // namespace nuvlo::testing
