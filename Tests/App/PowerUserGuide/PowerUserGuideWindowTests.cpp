// The capabilities guide: its window, the six inits after the page's first ready report, the hot
// keys from the service and then from the backend, and the ways it closes (each ends the page).
#include <gtest/gtest.h>

#include "App/PowerUserGuide/PowerUserGuideHotkeys.h"
#include "App/PowerUserGuide/PowerUserGuidePanelWebView.h"
#include "App/PowerUserGuide/PowerUserGuideWindowController.h"
#include "App/ProfileEditor/SkillWindowsTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Window.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Support/PageCalls.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Guide = PowerUserGuidePanelWebView;

HotkeyBinding guideBinding(std::string key, std::optional<std::string> doublePressKey = std::nullopt)
{
    HotkeyBinding binding;
    binding.key = std::move(key);
    binding.enabled = true;
    binding.modifiers = {"command"};
    binding.isDoublePress = doublePressKey.has_value();
    binding.doublePressKey = std::move(doublePressKey);
    return binding;
}

constexpr std::string_view guideStoredHotkeys = R"({"status": "success", "settings": {
  "transcribe_audio": {"key": "D", "enabled": true, "modifiers": ["command"]},
  "assistant_session": {"key": "A", "enabled": false, "modifiers": ["option"], "is_double_press": true, "double_press_key": "option"}}})";

class PowerUserGuideWindowTest : public SkillWindowsTest {
protected:
    PowerUserGuideWindowTest()
    {
        writePage(Guide::assetFolderName, Guide::pagePath);
        backend->script("GET", "/settings/hotkeys", {ScriptedAnswer::json(200, std::string(guideStoredHotkeys))});
        serviceBindings = {{"agentTask", guideBinding("T")}, {"transcribe_audio", guideBinding("X")}};
    }

    void postToGuide(boost::json::object body, bool mainFrame = true)
    {
        post(Guide::handlerName, Guide::assetFolderName, Guide::pagePath, std::move(body), mainFrame);
    }
    // The page calls so far as (function, argument).
    std::vector<std::pair<std::string, boost::json::object>> calls()
    {
        std::vector<std::pair<std::string, boost::json::object>> found;
        for (const auto& script : pageCalls()) {
            const auto open = script.find('(');
            found.emplace_back(script.substr(0, open),
                               json::parse(script.substr(open + 1, script.size() - open - 2)).as_object());
        }
        return found;
    }
    std::size_t initCount()
    {
        std::size_t count = 0;
        for (const auto& [function, argument] : calls())
            count += function == "window.nuvloPowerUserGuidePanel.onInit";
        return count;
    }

    std::map<std::string, HotkeyBinding> serviceBindings;
    std::shared_ptr<PowerUserGuideWindowController> controller = PowerUserGuideWindowController::make(
        client(), [this] { return serviceBindings; }, plainOptions);
};

TEST_F(PowerUserGuideWindowTest, TheWindowIsSizedAndTitled)
{
    controller->show();
    const auto window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), "Nuvlo's Capabilities");
    EXPECT_EQ(window->frame().size, (platform::Size{900, 700}));
    EXPECT_EQ(window->sizeLimits().contentMinSize, (platform::Size{760, 520}));
    controller->show();
    EXPECT_EQ(platform->webViews->webViews().size(), 1u);
    EXPECT_EQ(controller->window(), window);
}

TEST_F(PowerUserGuideWindowTest, TheFirstReadyReportGetsSixInitsAndTheServicesHotkeysFirst)
{
    controller->show();
    calls();
    // The backend's refresh is held back so that the first init shows the service's bindings.
    postToGuide({{"type", "rendererReady"}, {"protocolVersion", 2}});
    EXPECT_EQ(initCount(), 0u);
    postToGuide({{"type", "rendererReady"}, {"protocolVersion", 1}});
    std::vector<runtime::Duration> times;
    const auto start = runtime::Runtime::current().clock().now();
    for (int step = 0; step <= 200; ++step) {
        for (std::size_t index = initCount(); index > 0; --index)
            times.push_back(runtime::Runtime::current().clock().now() - start);
        env.fastForwardBy(10ms);
    }
    ASSERT_EQ(times.size(), 6u);
    for (std::size_t index = 0; index < times.size(); ++index)
        EXPECT_NEAR(std::chrono::duration<double>(times[index]).count(), 0.35 * double(index), 0.011) << index;
    postToGuide({{"type", "rendererReady"}, {"protocolVersion", 1}});
    env.fastForwardBy(2s);
    EXPECT_EQ(initCount(), 0u);
}

TEST_F(PowerUserGuideWindowTest, TheBackendsBindingsReplaceTheServicesAtTheFirstRefresh)
{
    backend->script("GET", "/settings/hotkeys", {ScriptedAnswer::hanging()});
    controller->show();
    calls();
    postToGuide({{"type", "rendererReady"}, {"protocolVersion", 1}});
    const auto first = calls();
    ASSERT_FALSE(first.empty());
    const auto& hotkeys = first[0].second.at("hotkeys").as_object();
    EXPECT_TRUE(hotkeys.contains("agentTask"));
    EXPECT_EQ(hotkeys.at("transcription").at("display").as_string(), serviceBindings["transcribe_audio"].displayString());
    EXPECT_FALSE(hotkeys.at("transcription").as_object().contains("doublePressKey"));
}

TEST_F(PowerUserGuideWindowTest, ARefreshDropsABindingTheBackendLacks)
{
    controller->show();
    env.fastForwardBy(100ms);
    boost::json::object refreshed;
    for (const auto& [function, argument] : calls())
        if (function == "window.nuvloPowerUserGuidePanel.onHotkeysChanged")
            refreshed = argument.at("hotkeys").as_object();
    EXPECT_FALSE(refreshed.contains("agentTask"));
    EXPECT_EQ(refreshed.at("assistantSession").at("doublePressKey"), "option");
    EXPECT_EQ(refreshed.at("assistantSession").at("enabled"), false);
    // Later inits carry the refreshed payload.
    postToGuide({{"type", "rendererReady"}, {"protocolVersion", 1}});
    const auto init = calls();
    ASSERT_FALSE(init.empty());
    EXPECT_EQ(init[0].second.at("hotkeys"), refreshed);

    platform->notifications->post(std::string(hotkeyBindingsChangedNotification));
    env.fastForwardBy(100ms);
    const auto again = requestsTo("/settings/hotkeys").size();
    EXPECT_EQ(again, 2u);
}

TEST_F(PowerUserGuideWindowTest, ADismissStopsTheInitsAndTheNextShowBuildsAnew)
{
    controller->show();
    postToGuide({{"type", "rendererReady"}, {"protocolVersion", 1}});
    // The backend's hot keys reach the open page first; only what follows the dismiss counts.
    env.settle();
    calls();
    const auto view = lastWebView();
    postToGuide({{"type", "dismiss"}, {"protocolVersion", 1}});
    EXPECT_FALSE(controller->window());
    env.fastForwardBy(2s);
    EXPECT_TRUE(takePageCalls(env, *view).empty());
    platform->notifications->post(std::string(hotkeyStateChangedNotification));
    env.fastForwardBy(100ms);
    EXPECT_EQ(requestsTo("/settings/hotkeys").size(), 1u);

    controller->show();
    EXPECT_NE(lastWebView(), view);
}

TEST_F(PowerUserGuideWindowTest, CommandWEndsThePageAndTheNextShowBuildsAnew)
{
    controller->show();
    postToGuide({{"type", "rendererReady"}, {"protocolVersion", 1}});
    env.fastForwardBy(2s);
    calls();
    const auto window = controller->window();
    const auto view = lastWebView();
    pressCommandW(*window);
    EXPECT_FALSE(controller->window());
    EXPECT_FALSE(window->isVisible());
    // The closed page follows the hot keys no more.
    platform->notifications->post(std::string(hotkeyStateChangedNotification));
    env.fastForwardBy(100ms);
    EXPECT_TRUE(takePageCalls(env, *view).empty());
    EXPECT_EQ(requestsTo("/settings/hotkeys").size(), 1u);

    controller->show();
    ASSERT_TRUE(controller->window());
    EXPECT_NE(controller->window(), window);
    EXPECT_NE(lastWebView(), view);
    env.fastForwardBy(2s);
    EXPECT_EQ(initCount(), 0u);
}

TEST_F(PowerUserGuideWindowTest, SubFramesForeignPagesAndAMissingPageAreHandled)
{
    controller->show();
    calls();
    postToGuide({{"type", "dismiss"}, {"protocolVersion", 1}}, false);
    lastWebView()->postScriptMessage(Guide::handlerName, boost::json::object{{"type", "dismiss"}, {"protocolVersion", 1}},
                                     "https://example.com/power-user-guide-panel.html", true);
    env.runUntilIdle();
    EXPECT_TRUE(controller->window());

    postToGuide({{"type", "dismiss"}, {"protocolVersion", 1}});
    std::filesystem::remove_all(resources() / Guide::assetFolderName);
    controller->show();
    EXPECT_FALSE(controller->window());
}

} // namespace
} // namespace nuvlo::testing
