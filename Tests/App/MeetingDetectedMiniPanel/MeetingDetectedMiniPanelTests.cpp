// The detected-meeting panel and its page, played as the user's screens and pointer and as the
// page: where the panel shows and how it fades, the cards it holds, the page's handshake and the
// calls it receives, and messages it must not act on.
#include <gtest/gtest.h>

#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWebView.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/PageSizeRequests.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

DetectedMeetingInfo card(std::string key, std::string appName = "Talk")
{
    DetectedMeetingInfo meeting;
    meeting.promptKey = std::move(key);
    meeting.appName = std::move(appName);
    meeting.bundleID = "com.example.talk";
    return meeting;
}

class MeetingDetectedMiniPanel : public PlatformTest {
protected:
    MeetingDetectedMiniPanel()
    {
        platform.windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}},
                                      {2, {{1440, 0}, {1920, 1080}}, {{1440, 40}, {1920, 1000}}}});
        platform.windows->setMouseLocation({2000, 500});
    }

    platform::headless::HeadlessWebView& page() const
    {
        return dynamic_cast<platform::headless::HeadlessWebView&>(*controller->webViewHost()->webView());
    }

    // The page posts from the trusted page's main frame, or from a frame of its own.
    void post(boost::json::object body, bool mainFrame = true, const char* handler = MeetingDetectedMiniPanelWebView::handlerName)
    {
        const auto root = *TrustedPageFrame::defaultRoot() + "/" + MeetingDetectedMiniPanelWebView::assetFolderName;
        page().postScriptMessage(handler, std::move(body),
                                 FileURL::fromPath(root + "/" + MeetingDetectedMiniPanelWebView::pagePath), mainFrame);
        env.runUntilIdle();
    }

    void finishLoading()
    {
        page().reportNavigation({});
        env.runUntilIdle();
    }

    // The page functions called since the last look, with their arguments.
    std::vector<std::pair<std::string, boost::json::array>> takeCalls()
    {
        env.runUntilIdle();
        std::vector<std::pair<std::string, boost::json::array>> calls;
        for (const auto& evaluation : page().pendingEvaluations()) {
            const auto open = evaluation.script.find('(');
            const auto arguments = "[" + evaluation.script.substr(open + 1, evaluation.script.size() - open - 2) + "]";
            calls.emplace_back(evaluation.script.substr(0, open), json::parse(arguments).as_array());
            page().completeEvaluation(evaluation.identifier, nullptr);
        }
        return calls;
    }

    std::shared_ptr<MeetingDetectedMiniPanelWindowController> controller =
        std::make_shared<MeetingDetectedMiniPanelWindowController>();
};

TEST_F(MeetingDetectedMiniPanel, TheFirstCardShowsTheNonActivatingPanelFadingInAtTheCornerOfThePointersScreen)
{
    controller->present(card("k1"));
    const auto& panel = controller->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title(), "Meeting/Call Detected");
    EXPECT_EQ(panel->level(), platform::WindowLevel::floating);
    EXPECT_EQ(panel->traits().collectionBehavior.rawValue(), 337u);
    EXPECT_TRUE(panel->style().nonactivating);
    EXPECT_EQ(panel->frame(), (platform::Rect{{1440 + 1920 - 348 - 16, 40 + 16}, {348, 140}}));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->alphaValue(), 0);
    env.fastForwardBy(180ms);
    EXPECT_EQ(panel->alphaValue(), 1);

    // A second card moves and fades nothing.
    panel->setFrame({{100, 100}, {348, 140}});
    controller->present(card("k2"));
    EXPECT_EQ(panel->frame(), (platform::Rect{{100, 100}, {348, 140}}));
    EXPECT_EQ(panel->alphaValue(), 1);
    EXPECT_EQ(controller->meetings.size(), 2u);
}

TEST_F(MeetingDetectedMiniPanel, TheLastCardRemovedHidesThePanelAtOnce)
{
    controller->present(card("k1"));
    controller->present(card("k2"));
    env.fastForwardBy(180ms);
    EXPECT_FALSE(controller->removeCard("none"));
    EXPECT_EQ(controller->removeCard("k1")->promptKey, "k1");
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_TRUE(controller->removeCard("k2"));
    EXPECT_FALSE(controller->panel()->isVisible());

    controller->present(card("k3"));
    controller->hide(false);
    EXPECT_TRUE(controller->meetings.empty());
    env.fastForwardBy(180ms);
    EXPECT_FALSE(controller->panel()->isVisible());
}

TEST_F(MeetingDetectedMiniPanel, AResizeKeepsTheRightAndBottomEdgesWithinTheScreen)
{
    controller->present(card("k1"));
    const auto& panel = controller->panel();
    panel->setFrame({{1000, 200}, {348, 140}});
    controller->resize(300, 100);
    EXPECT_EQ(panel->frame(), (platform::Rect{{1040, 200}, {308, 108}}));
    controller->resize(300, 2000);
    EXPECT_EQ(panel->frame().size.height, panel->screen()->visibleFrame.size.height - 32);
    EXPECT_EQ(panel->frame().maxX(), 1348);
}

// Whatever size the page asks for, each side is held to the panel's minimum and to the visible
// frame of its screen (the height less 32), and the frame stays on that screen.
TEST_F(MeetingDetectedMiniPanel, EveryPageSizeIsHeldToTheMinimumAndTheScreen)
{
    controller->present(card("k1"));
    const auto& panel = controller->panel();
    const auto minimum = MeetingDetectedMiniPanelWindowController::minimumContentSize;
    for (const auto& [width, height] : pageSizeRequests()) {
        SCOPED_TRACE(json::write(width) + " x " + json::write(height));
        post({{"type", "requestResize"}, {"width", width}, {"height", height}});
        const auto frame = panel->frame();
        ASSERT_TRUE(panel->screen());
        EXPECT_TRUE(liesOnAScreen(frame, platform.windows->screens())) << describeFrame(frame);
        EXPECT_GE(frame.size.width, minimum.width + 8);
        EXPECT_GE(frame.size.height, minimum.height + 8);
        EXPECT_LE(frame.size.height, panel->screen()->visibleFrame.size.height - 32);
    }
    post({{"type", "requestResize"}, {"width", 320.5}, {"height", 180.75}});
    EXPECT_EQ(panel->frame().size, (platform::Size{328.5, 188.75}));
}

TEST_F(MeetingDetectedMiniPanel, TheStartUpCallWaitsForTheLoadThenTheCardsFollowEachReady)
{
    auto values = AestheticSystem::user();
    values.processingBase = platform::Color::sRGB(1.0, 0.5, 0.0, 1.0);
    AestheticSystem::load(values);
    auto talk = card("k1");
    talk.windowTitle = "Weekly sync";
    controller->present(talk);
    auto calls = takeCalls();
    AestheticSystem::restoreInitialValues();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "window.nuvloMeetingDetectedPanel.onThemeChanged");
    EXPECT_EQ(calls[0].second.size(), 2u);
    EXPECT_EQ(calls[0].second[0].at("processingRgb"), "255, 127, 0");

    post({{"type", "reactReady"}});
    EXPECT_TRUE(takeCalls().empty());
    finishLoading();
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "window.nuvloMeetingDetectedPanel.onInit");
    ASSERT_EQ(calls[0].second.size(), 1u);
    EXPECT_TRUE(calls[0].second[0].as_object().contains("theme"));
    EXPECT_TRUE(calls[0].second[0].as_object().contains("fonts"));
    EXPECT_EQ(calls[1].first, "window.nuvloMeetingDetectedPanel.onMeetingsChanged");
    EXPECT_EQ(calls[1].second[0], json::parse(R"([{"promptKey":"k1","appName":"Talk","bundleID":"com.example.talk",
        "mode":"prompt","displayTitle":"Weekly sync","calendarTitle":"","calendarName":"","calendarAttendees":[],
        "calendarJoinURL":"","calendarHasCallInfo":false,"calendarEventID":"","canJoinMeeting":false}])"));

    post({{"type", "reactReady"}});
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "window.nuvloMeetingDetectedPanel.onMeetingsChanged");
}

TEST_F(MeetingDetectedMiniPanel, StartAndDismissTakeTheCardOffAndHandItOn)
{
    std::vector<std::string> started;
    std::vector<std::string> dismissed;
    controller->onStart = [&](const DetectedMeetingInfo& meeting) { started.push_back(meeting.promptKey); };
    controller->onDismissMeeting = [&](const DetectedMeetingInfo& meeting) { dismissed.push_back(meeting.promptKey); };
    controller->present(card("k1"));
    controller->present(card("k2"));
    controller->present(card("k3"));

    post({{"type", "startMeeting"}, {"promptKey", "k1"}}, false);
    post({{"type", "startMeeting"}, {"promptKey", "k1"}}, true, MeetingDetectedMiniPanelWebView::logHandlerName);
    post({{"type", "startMeeting"}, {"promptKey", 5}});
    post({{"type", "startMeeting"}});
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(controller->meetings.size(), 3u);

    post({{"type", "startMeeting"}, {"promptKey", "k1"}});
    post({{"type", "dismissMeeting"}, {"promptKey", "k2"}});
    post({{"type", "dismissMeeting"}, {"promptKey", "k2"}});
    EXPECT_EQ(started, std::vector<std::string>{"k1"});
    EXPECT_EQ(dismissed, std::vector<std::string>{"k2"});
    ASSERT_EQ(controller->meetings.size(), 1u);
    EXPECT_EQ(controller->meetings[0].promptKey, "k3");

    const auto frame = controller->panel()->frame();
    post({{"type", "requestResize"}, {"width", 300}});
    EXPECT_EQ(controller->panel()->frame(), frame);
    post({{"type", "requestResize"}, {"width", 300}, {"height", 100}});
    EXPECT_EQ(controller->panel()->frame().size, (platform::Size{308, 108}));
}

TEST_F(MeetingDetectedMiniPanel, ARepeatedKeyKeepsOneCardFilledInFromTheFirst)
{
    auto first = card("k1", "Talk");
    first.calendarTitle = "Standup";
    first.calendarAttendees = {"Ann"};
    first.calendarJoinURL = "https://zoom.us/j/1";
    controller->present(first);
    auto second = card("k1", "Talk Beta");
    second.mode = "auto_start";
    controller->present(second);
    ASSERT_EQ(controller->meetings.size(), 1u);
    const auto& held = controller->meetings[0];
    EXPECT_EQ(held.appName, "Talk Beta");
    EXPECT_EQ(held.mode, "auto_start");
    EXPECT_EQ(held.calendarTitle, "Standup");
    EXPECT_EQ(held.calendarAttendees, std::vector<std::string>{"Ann"});
    EXPECT_EQ(held.calendarJoinURL, "https://zoom.us/j/1");
}

} // namespace
} // namespace nuvlo::testing
