// The pattern every pane bridge shares: only the trusted page's main frame is heard, a message
// needs an object body with a text "type", the ready message needs protocol version 1, and one
// event goes out per call.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Settings/Account/ReactAccountSettingsWebView.h"
#include "Settings/ActivityCapture/ReactHomeSettingsWebView.h"
#include "Settings/Meetings/ReactMeetingAutomationSettingsWebView.h"
#include "Settings/Shell/SettingsShellBridge.h"
#include "Support/OutsideNumbers.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

class SettingsPaneBridgeTest : public PlatformTest {
protected:
    SettingsPaneBridgeTest()
    {
        webView = std::static_pointer_cast<platform::headless::HeadlessWebView>(
            platform.webViews->makeWebView(platform::WebViewConfiguration{}));
        bridge = SettingsPaneBridge::make<ReactHomeSettingsWebView>(webView);
        bridge->onReady = [this] { ++readies; };
        bridge->onMalformedIntent = [this](const std::string& type) { malformed.push_back(type); };
    }

    std::string trustedPage() const
    {
        return FileURL::fromPath((*platform.mainBundle->resourcePath() / "SettingsWebAssets/index.html").string());
    }

    void post(boost::json::value body, std::string url = {}, bool mainFrame = true)
    {
        webView->postScriptMessage("nuvloHomeSettingsBridge", std::move(body), url.empty() ? trustedPage() : url, mainFrame);
    }

    std::size_t sentEvents()
    {
        env.runUntilIdle();
        return webView->pendingEvaluations().size();
    }

    std::shared_ptr<platform::headless::HeadlessWebView> webView;
    std::shared_ptr<ReactHomeSettingsWebView> bridge;
    int readies = 0;
    std::vector<std::string> malformed;
};

TEST_F(SettingsPaneBridgeTest, TheReadyMessageNeedsTheNumberOne)
{
    const std::vector<std::pair<boost::json::value, bool>> versions = {
        {1, true}, {1.0, true}, {std::uint64_t(1), true}, {2, false}, {"1", false}, {1.5, false}, {true, false}, {nullptr, false},
    };
    for (const auto& [version, accepted] : versions) {
        readies = 0;
        malformed.clear();
        post(boost::json::object{{"type", "reactReady"}, {"protocolVersion", version}});
        EXPECT_EQ(readies, accepted ? 1 : 0) << json::write(version);
        EXPECT_EQ(malformed, accepted ? std::vector<std::string>{} : std::vector<std::string>{"reactReady"});
    }
    post(boost::json::object{{"type", "reactReady"}});
    EXPECT_EQ(malformed.back(), "reactReady") << "a missing version";
    post(boost::json::object{{"type", "somethingElse"}});
    EXPECT_EQ(malformed.back(), "somethingElse");
}

TEST_F(SettingsPaneBridgeTest, EachPaneReadsTheReadyVersionByItsOwnRule)
{
    struct Pane {
        std::shared_ptr<SettingsPaneBridge> bridge;
        bool takesWholePart;
    };
    const std::vector<Pane> panes{
        {SettingsPaneBridge::make<ReactAccountSettingsWebView>(webView), true},
        {SettingsPaneBridge::make<ReactMeetingAutomationSettingsWebView>(webView), true},
        {bridge, false},
    };
    const std::vector<std::pair<boost::json::value, bool>> fractions{{1.5, true}, {1.9, true}, {1, true}, {2, false},
                                                                     {0.9, false}, {2.5, false}, {-1.5, false}, {"1.5", false}};
    for (const auto& pane : panes) {
        int opened = 0;
        pane.bridge->onReady = [&opened] { ++opened; };
        for (const auto& [version, wholePartOne] : fractions) {
            opened = 0;
            webView->postScriptMessage(pane.bridge->handlerName(), boost::json::object{{"type", "reactReady"}, {"protocolVersion", version}},
                                       trustedPage(), true);
            const bool exactlyOne = version.is_number() && version.to_number<double>() == 1.0;
            EXPECT_EQ(opened, (pane.takesWholePart ? wholePartOne : exactlyOne) ? 1 : 0)
                << pane.bridge->handlerName() << " " << json::write(version);
        }
        pane.bridge->unregisterHandler();
    }
    EXPECT_TRUE(SettingsPaneBridge::isProtocolVersionOne({{"protocolVersion", 1.5}}, SettingsPaneBridge::VersionRule::wholePartOne));
    EXPECT_FALSE(SettingsPaneBridge::isProtocolVersionOne({{"protocolVersion", 1.5}}));
}

TEST_F(SettingsPaneBridgeTest, MessagesFromOutsideTheTrustedMainFrameOrWithoutATextTypeAreDropped)
{
    const boost::json::object ready{{"type", "reactReady"}, {"protocolVersion", 1}};
    post(ready, trustedPage(), false);
    post(ready, "file:///tmp/SettingsWebAssets/index.html");
    post(ready, "https://example.com/settings");
    post(boost::json::object{{"type", 7}});
    post(boost::json::object{{"protocolVersion", 1}});
    post(boost::json::array{"reactReady"});
    EXPECT_EQ(readies, 0);
    EXPECT_TRUE(malformed.empty());

    post(ready);
    EXPECT_EQ(readies, 1);
}

TEST_F(SettingsPaneBridgeTest, AReleasedBridgeHearsNothingAndItsNameStaysUntilRemoved)
{
    std::weak_ptr<ReactHomeSettingsWebView> released = bridge;
    bridge.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(webView->postScriptMessage("nuvloHomeSettingsBridge",
                                           boost::json::object{{"type", "reactReady"}, {"protocolVersion", 1}},
                                           trustedPage(), true));
    EXPECT_EQ(readies, 0);
}

TEST_F(SettingsPaneBridgeTest, EachSendIsOneEventAndCallJSNeedsExactlyOneArgument)
{
    bridge->callJS(bridge->pageFunction(), {});
    bridge->callJS(bridge->pageFunction(), {1, 2});
    EXPECT_EQ(sentEvents(), 0u);

    bridge->sendIntentResult("r1", "success");
    bridge->sendIntentResult("r2", "error", "Nope.");
    bridge->sendInit({{"value", 3}});
    bridge->sendSnapshot({{"value", 4}});
    bridge->sendLoadError("Failed.");
    env.runUntilIdle();
    const auto evaluations = webView->pendingEvaluations();
    ASSERT_EQ(evaluations.size(), 5u);
    for (const auto& evaluation : evaluations)
        EXPECT_EQ(evaluation.script, "window.nuvloHomeSettings && window.nuvloHomeSettings.onEvent(event)");
    const auto event = [&](std::size_t i) { return evaluations[i].arguments.at("event").as_object(); };
    EXPECT_EQ(event(0), (boost::json::object{{"type", "intentResult"}, {"requestId", "r1"}, {"status", "success"}}));
    EXPECT_EQ(event(1).at("message"), "Nope.");
    EXPECT_EQ(event(2), (boost::json::object{{"type", "init"}, {"value", 3}, {"protocolVersion", 1}}));
    EXPECT_EQ(event(3), (boost::json::object{{"type", "snapshot"}, {"value", 4}}));
    EXPECT_EQ(event(4), (boost::json::object{{"type", "loadError"}, {"message", "Failed."}}));
}

TEST_F(SettingsPaneBridgeTest, TheShellBridgeReadsOnlyTheType)
{
    auto shellBridge = SettingsPaneBridge::make<SettingsShellBridge>(webView);
    std::vector<std::string> heard;
    shellBridge->onClose = [&] { heard.push_back("close"); };
    shellBridge->onMinimize = [&] { heard.push_back("minimize"); };
    shellBridge->onCollapse = [&] { heard.push_back("collapse"); };
    shellBridge->onExpand = [&] { heard.push_back("expand"); };
    shellBridge->onMalformedIntent = [&](const std::string& type) { heard.push_back("malformed " + type); };
    for (const auto* type : {"close", "minimize", "collapse", "expand", "reactReady", "zoom"})
        webView->postScriptMessage("nuvloSettingsShellBridge", boost::json::object{{"type", type}, {"protocolVersion", 1}},
                                   trustedPage(), true);
    EXPECT_EQ(heard, (std::vector<std::string>{"close", "minimize", "collapse", "expand", "malformed reactReady",
                                               "malformed zoom"}));
}

// A pane's integer is any number with its fraction dropped, held to the 64-bit range: a number
// beyond it is never converted.
TEST(SettingsPaneBridgeValues, AnIntegerIsTruncatedAndHeldToTheRange)
{
    for (const auto& number : outsideNumbers()) {
        SCOPED_TRACE(number.text);
        const bool negative = number.text[0] == '-';
        const auto held = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        const boost::json::object body{{"n", json::parse(number.text)}};
        EXPECT_EQ(SettingsPaneBridge::integerValue(body, "n"), number.signed64Truncated.value_or(held));
    }
    EXPECT_EQ(SettingsPaneBridge::integerValue({{"n", "3"}}, "n"), std::nullopt);
    EXPECT_EQ(SettingsPaneBridge::integerValue({{"n", true}}, "n"), std::nullopt);
    EXPECT_EQ(SettingsPaneBridge::integerValue({}, "n"), std::nullopt);
}

} // namespace
} // namespace nuvlo::testing
