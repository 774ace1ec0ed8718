// The delegate's side of detected meetings: a meeting set to start by itself launches at once,
// prompts wait while a launch is pending or a recording runs, starting a card opens the meeting
// window armed for its application or with its calendar context, and only web or call join links
// are opened.
#include <chrono>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWebView.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/Window.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {
namespace {

constexpr const char* dismissPath = "/meeting-detection/prompt/dismiss";

class AppDelegateMeetingDetected : public testing::AppDelegateTest {
protected:
    AppDelegateMeetingDetected()
    {
        launch();
        run(client().updatePortAndCheckStatus());
        backend->script("POST", dismissPath, {testing::ScriptedAnswer::json(200, R"({"status":"success"})")});
        // A recording a launch starts fails, but only once the test has looked at the launch.
        backend->script("GET", "/settings/transcription",
                        {testing::ScriptedAnswer::json(500, R"({"detail":"down"})").after(std::chrono::seconds(10))});
    }

    // A start still under way ends before the session goes with the delegate.
    ~AppDelegateMeetingDetected() override
    {
        const auto& session = delegate->statusBarManager->windowCoordinator.meetingSessionCoordinatorStorage();
        if (!session || !session->isDetectedMeetingLaunchPending())
            return;
        for (int step = 0; step < 6 && session->isDetectedMeetingLaunchPending(); ++step)
            env.fastForwardBy(std::chrono::seconds(10));
        EXPECT_FALSE(session->isDetectedMeetingLaunchPending());
    }

    static boost::json::object appMeeting(const std::string& key, const std::string& mode)
    {
        return {{"prompt_key", key}, {"mode", mode}, {"app_name", "Talk"}, {"bundle_id", "com.example.talk"}};
    }

    void detect(boost::json::object meeting)
    {
        platform->notifications->post("NuvloMeetingDetectedWSEvent", {{"event_type", "meeting_detected"}, {"meeting", std::move(meeting)}});
        env.runUntilIdle();
    }

    void detect(const std::string& key, const std::string& mode, const std::string& joinURL = "")
    {
        auto meeting = appMeeting(key, mode);
        if (!joinURL.empty())
            meeting["calendar_join_url"] = joinURL;
        detect(std::move(meeting));
    }

    // The user's click on a card's button, as the panel's page reports it.
    void click(const std::string& type, const std::string& key)
    {
        auto& page = dynamic_cast<platform::headless::HeadlessWebView&>(
            *delegate->meetingDetectedMiniPanelController->webViewHost()->webView());
        const auto root = *TrustedPageFrame::defaultRoot() + "/" + MeetingDetectedMiniPanelWebView::assetFolderName;
        page.postScriptMessage(MeetingDetectedMiniPanelWebView::handlerName, {{"type", type}, {"promptKey", key}},
                               FileURL::fromPath(root + "/" + MeetingDetectedMiniPanelWebView::pagePath), true);
        env.runUntilIdle();
    }

    std::shared_ptr<meeting::MeetingSessionCoordinator> session()
    {
        return delegate->statusBarManager->windowCoordinator.meetingSessionCoordinator();
    }

    bool meetingWindowShown()
    {
        const auto& window = session()->standaloneWindow();
        return window && window->isVisible();
    }

    // The bodies the backend was told, once `count` have arrived.
    std::vector<boost::json::object> reports(std::size_t count)
    {
        EXPECT_TRUE(env.runUntil([&] { return requestsTo(dismissPath).size() >= count; }));
        env.runUntilIdle();
        std::vector<boost::json::object> bodies;
        for (const auto& request : requestsTo(dismissPath))
            bodies.push_back(json::parse(request.body).as_object());
        return bodies;
    }
};

TEST_F(AppDelegateMeetingDetected, AMeetingSetToStartByItselfLaunchesAtOnceArmedForItsApplication)
{
    detect("a1", "auto_start", "file:///x");
    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
    EXPECT_TRUE(platform->workspace->openedURLs().empty()) << "a file link is not opened, the launch goes on";
    EXPECT_TRUE(meetingWindowShown());
    EXPECT_TRUE(platform->application->isActive());
    EXPECT_TRUE(platform->application->lastActivationIgnoredOtherApps());
    ASSERT_TRUE(session()->viewModel());
    EXPECT_FALSE(session()->viewModel()->autoStartedBundleID) << "the application binds the recording once it runs";
    EXPECT_TRUE(session()->isDetectedMeetingLaunchPending());
    EXPECT_EQ(reports(1), (std::vector<boost::json::object>{{{"prompt_key", "a1"}, {"joined", true}}}));

    // The pending launch suppresses later meetings, prompted or not.
    detect("a2", "auto_start", "https://zoom.us/j/1");
    detect("p1", "prompt");
    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
    EXPECT_TRUE(platform->workspace->openedURLs().empty());
    EXPECT_EQ(reports(1).size(), 1u);
}

TEST_F(AppDelegateMeetingDetected, ARecordingSuppressesPromptsAndAdoptsOnlyAnApplicationsMeetingAsItsEnd)
{
    const auto recorder = session()->ensureSession();
    recorder->setIsRecording(true);
    recorder->isAwaitingAutoEndSource = true;
    auto calendarMeeting = appMeeting("c1", "prompt");
    calendarMeeting["calendar_event_id"] = "e1";
    detect(calendarMeeting);
    EXPECT_FALSE(recorder->autoStartedBundleID) << "a calendar meeting is no end source";
    detect("a1", "auto_start", "https://zoom.us/j/1");
    EXPECT_EQ(recorder->autoStartedBundleID, "com.example.talk");
    EXPECT_FALSE(recorder->isAwaitingAutoEndSource);

    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
    EXPECT_FALSE(session()->isDetectedMeetingLaunchPending());
    EXPECT_TRUE(platform->workspace->openedURLs().empty());
    EXPECT_FALSE(session()->standaloneWindow());
    EXPECT_TRUE(requestsTo(dismissPath).empty());
}

TEST_F(AppDelegateMeetingDetected, StartingOrDismissingACardTellsTheBackendWhetherItWasJoined)
{
    detect("k1", "prompt");
    detect("k2", "prompt");
    ASSERT_TRUE(delegate->meetingDetectedMiniPanelController);
    auto& controller = *delegate->meetingDetectedMiniPanelController;
    ASSERT_EQ(controller.meetings.size(), 2u);
    click("startMeeting", "k1");
    click("dismissMeeting", "k2");
    EXPECT_TRUE(controller.meetings.empty());
    EXPECT_TRUE(meetingWindowShown());
    const auto told = reports(2);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], (boost::json::object{{"prompt_key", "k1"}, {"joined", true}}));
    EXPECT_EQ(told[1], (boost::json::object{{"prompt_key", "k2"}, {"joined", false}}));
}

TEST_F(AppDelegateMeetingDetected, AStartRefusedWhileALaunchIsPendingDoesNothingMore)
{
    detect("k1", "prompt", "https://meet.example.com/one");
    detect("k2", "prompt", "https://meet.example.com/two");
    click("startMeeting", "k1");
    ASSERT_TRUE(session()->isDetectedMeetingLaunchPending());
    platform->application->resignActive();
    click("startMeeting", "k2");
    EXPECT_TRUE(delegate->meetingDetectedMiniPanelController->meetings.empty()) << "the card goes either way";
    EXPECT_EQ(platform->workspace->openedURLs(), std::vector<std::string>{"https://meet.example.com/one"});
    EXPECT_FALSE(platform->application->isActive());
    const auto told = reports(1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], (boost::json::object{{"prompt_key", "k1"}, {"joined", true}}));
}

TEST_F(AppDelegateMeetingDetected, ACalendarMeetingWithoutAnApplicationRecordsWithItsContext)
{
    detect({{"prompt_key", "e1"},
            {"mode", "prompt"},
            {"app_name", "Calendar"},
            {"calendar_event_id", "e1"},
            {"calendar_title", "Standup"},
            {"calendar_attendees", {"Ann", "Bob"}},
            {"calendar_join_url", "https://meet.example.com/standup"}});
    click("startMeeting", "e1");
    EXPECT_EQ(platform->workspace->openedURLs(), std::vector<std::string>{"https://meet.example.com/standup"});
    EXPECT_TRUE(meetingWindowShown());
    const auto recorder = session()->viewModel();
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->meetingName.get(), "Standup");
    EXPECT_EQ(recorder->meetingParticipants.get(), "Ann, Bob");
    EXPECT_TRUE(recorder->enableMicrophone.get());
    EXPECT_FALSE(recorder->autoStartedBundleID) << "nothing is armed for an application";
    EXPECT_EQ(reports(1).size(), 1u);
}

TEST_F(AppDelegateMeetingDetected, AMeetingWithoutAnApplicationNameGivesNoCard)
{
    platform->notifications->post("NuvloMeetingDetectedWSEvent",
                                  {{"event_type", "meeting_detected"}, {"meeting", {{"prompt_key", "k"}, {"app_name", 5}}}});
    env.runUntilIdle();
    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
}

} // namespace
} // namespace nuvlo
