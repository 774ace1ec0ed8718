// The voice panel: init and state pushes to its page, the page's commands, the meter, and only
// messages from its own page's main frame with protocol version 1.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "App/VoiceMode/VoiceModeTest.h"
#include "App/VoiceMode/VoiceModeWindowController.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

class VoiceModePanelTest : public testing::VoiceModeTest {
protected:
    VoiceModePanelTest()
    {
        scriptStatus(statusJSON(false, "downloading"));
        // A resource folder of the test's own: a test that removes the page touches no other process's.
        platform->mainBundle->setResourcePath(home.path() / "Resources");
        std::filesystem::create_directories(page().parent_path());
        std::ofstream(page()) << "<html></html>";
    }
    ~VoiceModePanelTest() override
    {
        controller.reset();
        env.runUntilIdle();
    }

    std::filesystem::path page() const
    {
        return *platform->mainBundle->resourcePath() / "VoiceModePanelAssets/src/entries/voice-mode-panel.html";
    }
    std::shared_ptr<platform::headless::HeadlessWebView> webView() const { return platform->webViews->webViews().back(); }
    void post(boost::json::object body, int version = 1, bool mainFrame = true)
    {
        body.emplace("protocolVersion", version);
        webView()->postScriptMessage(VoiceModeWindowController::handlerName, std::move(body),
                                     FileURL::fromPath(page().string()), mainFrame);
        env.settle();
    }
    // The page calls so far as (function, argument), each completed.
    std::vector<std::pair<std::string, std::string>> takeCalls()
    {
        env.runUntilIdle();
        std::vector<std::pair<std::string, std::string>> calls;
        for (const auto& evaluation : webView()->pendingEvaluations()) {
            const auto open = evaluation.script.find('(');
            calls.emplace_back(evaluation.script.substr(0, open),
                               evaluation.script.substr(open + 1, evaluation.script.size() - open - 2));
            webView()->completeEvaluation(evaluation.identifier, nullptr);
        }
        env.runUntilIdle();
        return calls;
    }
    void showReady()
    {
        controller->show();
        takeCalls();
        post({{"type", "rendererReady"}});
    }

    std::shared_ptr<VoiceModeWindowController> controller = VoiceModeWindowController::make(
        coordinator, client(), [] { return NuvloWebViewConfigurationFactory::Options{}; });
};

TEST_F(VoiceModePanelTest, ReadyPageGetsItsInitThenTheStateAFrameLater)
{
    controller->show();
    ASSERT_TRUE(controller->window());
    EXPECT_EQ(controller->window()->title(), "Voice Mode");
    const auto themed = takeCalls();
    ASSERT_EQ(themed.size(), 1u);
    EXPECT_EQ(themed[0].first, "window.nuvloVoiceModePanel.onThemeChanged");

    post({{"type", "rendererReady"}});
    const auto init = takeCalls();
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].first, "window.nuvloVoiceModePanel.onInit");
    const auto payload = json::parse(init[0].second).as_object();
    for (const char* key : {"theme", "fonts", "apiBaseUrl", "wsUrl", "state"})
        EXPECT_TRUE(payload.contains(key)) << key;
    EXPECT_EQ(payload.at("wsUrl").as_string(), "ws://localhost:" + std::to_string(client().currentPort()) + "/ws");
    EXPECT_EQ(payload.at("apiBaseUrl").as_string(), client().baseURL());
    EXPECT_EQ(json::parse(R"({"enrollment":null,"enrollmentResult":null,"muted":false,"phase":"off","phaseDetail":null,)"
                          R"("route":"unknown","routeOverride":"automatic"})"),
              payload.at("state"));

    env.fastForwardBy(10ms);
    EXPECT_TRUE(takeCalls().empty());
    env.fastForwardBy(10ms);
    const auto state = takeCalls();
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].first, "window.nuvloVoiceModePanel.onState");
    EXPECT_EQ(json::parse(state[0].second), payload.at("state"));

    // A failed start reaches the page as its phase.
    post({{"type", "start"}});
    env.fastForwardBy(20ms);
    const auto failed = takeCalls();
    ASSERT_EQ(failed.size(), 1u);
    const auto failedState = json::parse(failed[0].second).as_object();
    EXPECT_EQ(failedState.at("phase").as_string(), "failed");
    EXPECT_EQ(failedState.at("phaseDetail").as_string(), "Install the Voice Mode download first.");
}

TEST_F(VoiceModePanelTest, OnlyVersionOneMessagesOfItsOwnMainFrameAct)
{
    showReady();
    env.fastForwardBy(20ms);
    takeCalls();
    post({{"type", "start"}}, 2);
    post({{"type", "start"}}, 1, false);
    webView()->postScriptMessage(VoiceModeWindowController::handlerName, boost::json::object{{"type", "start"}, {"protocolVersion", 1}},
                                 "https://example.com/page.html", true);
    post({{"type", 7}});
    post({{"type", "dance"}});
    env.fastForwardBy(20ms);
    EXPECT_TRUE(requestsTo("/voice-mode/status").empty());
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(VoiceModePanelTest, RouteOverrideAndMeterGoToThePageAtOnce)
{
    showReady();
    env.fastForwardBy(20ms);
    takeCalls();
    post({{"type", "setRouteOverride"}, {"value", "Speaker"}});
    post({{"type", "setRouteOverride"}});
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(platform->userDefaults->standard()->string("voiceMode.outputRouteOverride"));

    post({{"type", "setRouteOverride"}, {"value", "speaker"}});
    const auto pushed = takeCalls();
    ASSERT_EQ(pushed.size(), 1u);
    const auto state = json::parse(pushed[0].second).as_object();
    EXPECT_EQ(state.at("routeOverride").as_string(), "speaker");
    EXPECT_EQ(state.at("route").as_string(), "speaker");
    EXPECT_EQ(platform->userDefaults->standard()->string("voiceMode.outputRouteOverride"), "speaker");
    env.fastForwardBy(20ms);
    EXPECT_TRUE(takeCalls().empty()) << "an unchanged state is not sent again";

    for (const float level : {1.7f, 0.25f, std::nanf(""), -3.0f})
        coordinator->inputLevelSubject.send(level);
    const auto meters = takeCalls();
    EXPECT_EQ(meters, (std::vector<std::pair<std::string, std::string>>{{"window.nuvloVoiceModePanel.onMeter", "1.0"},
                                                                       {"window.nuvloVoiceModePanel.onMeter", "0.25"},
                                                                       {"window.nuvloVoiceModePanel.onMeter", "0.0"}}));
}

TEST_F(VoiceModePanelTest, DismissClosesAndAMissingPageNeverStaysOpen)
{
    showReady();
    auto first = controller->window();
    post({{"type", "dismiss"}});
    EXPECT_TRUE(first->isClosed());
    EXPECT_FALSE(controller->window());
    coordinator->inputLevelSubject.send(0.5f);
    EXPECT_EQ(coordinator->inputLevelSubject.subscriberCount(), 0u);

    std::filesystem::remove(page());
    controller->show();
    EXPECT_FALSE(controller->window());
}

TEST_F(VoiceModePanelTest, CommandWHidesThePanelAndShowBringsTheSamePageBackStillSubscribed)
{
    showReady();
    takeCalls();
    const auto window = controller->window();
    const auto view = webView();
    platform->keyEvents->deliverKeyEvent({.keyCode = 13,
                                          .modifiers = platform::KeyModifiers::command,
                                          .characters = "w",
                                          .charactersIgnoringModifiers = "w",
                                          .windowNumber = window->windowNumber()});
    env.runUntilIdle();
    EXPECT_FALSE(window->isVisible());

    controller->show();
    EXPECT_EQ(controller->window(), window);
    EXPECT_TRUE(window->isVisible() && window->isKeyWindow());
    EXPECT_EQ(platform->webViews->webViews().size(), 1u);
    // Without a new "rendererReady" the page still hears the meter.
    coordinator->inputLevelSubject.send(0.5f);
    EXPECT_EQ(takeCalls(), (std::vector<std::pair<std::string, std::string>>{{"window.nuvloVoiceModePanel.onMeter", "0.5"}}));
    EXPECT_EQ(webView(), view);
}

} // namespace
} // namespace nuvlo
