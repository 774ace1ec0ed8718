// The panel observers the launch registers: the backend's re-posted socket events open, fill and
// close the small panels.
#include <algorithm>

#include <gtest/gtest.h>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"
#include "App/AppDelegate/AppDelegateTest.h"
#include "App/AppDelegate/DetectedMeetingJoinLink.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWebView.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {
namespace {

class AppDelegatePanelHookTests : public testing::AppDelegateTest {
protected:
    AppDelegatePanelHookTests() { launch(); }

    void post(const std::string& name, boost::json::object userInfo) { platform->notifications->post(name, std::move(userInfo)); }

    static bool visible(const std::shared_ptr<platform::Window>& panel) { return panel && panel->isVisible(); }
};

TEST_F(AppDelegatePanelHookTests, AScheduledRunThatStartedShowsItsPanelOnce)
{
    post("NuvloScheduledAgentTaskWSEvent", {{"event_type", "scheduled_agent_task_run_finished"}});
    post("NuvloScheduledAgentTaskWSEvent", {{"type", "scheduled_agent_task_run_started"}});
    EXPECT_FALSE(delegate->scheduledRunMiniPanelController);
    post("NuvloScheduledAgentTaskWSEvent", {{"event_type", "scheduled_agent_task_run_started"}});
    ASSERT_TRUE(delegate->scheduledRunMiniPanelController);
    const auto panel = delegate->scheduledRunMiniPanelController->panel();
    EXPECT_TRUE(visible(panel));
    post("NuvloScheduledAgentTaskWSEvent", {{"event_type", "scheduled_agent_task_run_started"}});
    EXPECT_EQ(delegate->scheduledRunMiniPanelController->panel(), panel);
    // Hidden again, the next run shows it again.
    panel->orderOut();
    post("NuvloScheduledAgentTaskWSEvent", {{"event_type", "scheduled_agent_task_run_started"}});
    EXPECT_TRUE(visible(panel));
}

TEST_F(AppDelegatePanelHookTests, BothCornerPanelsDragByTheirTopAndLeaveTheCardsControlsToThePage)
{
    post("NuvloScheduledAgentTaskWSEvent", {{"event_type", "scheduled_agent_task_run_started"}});
    post("NuvloMeetingDetectedWSEvent",
         {{"event_type", "meeting_detected"}, {"meeting", {{"prompt_key", "p1"}, {"mode", "prompt"}, {"app_name", "Talk"}}}});
    ASSERT_TRUE(delegate->scheduledRunMiniPanelController && delegate->meetingDetectedMiniPanelController);
    // The detected-meeting panel also after the page has it resized.
    delegate->meetingDetectedMiniPanelController->resize(320, 180);
    for (const auto& panel : {delegate->scheduledRunMiniPanelController->panel(), delegate->meetingDetectedMiniPanelController->panel()}) {
        SCOPED_TRACE(panel->title());
        const auto window = std::dynamic_pointer_cast<platform::headless::HeadlessWindow>(panel);
        ASSERT_TRUE(window);
        const auto page = std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(window->webViews().front());
        // Window coordinates grow upwards.
        const auto height = window->frame().size.height;
        window->click({window->frame().size.width / 2, height - 10});
        EXPECT_EQ(window->dragCount(), 1u);
        window->click({200, 10});
        EXPECT_EQ(window->dragCount(), 1u);
        EXPECT_EQ(page->pageMouseDowns().size(), 1u);
    }
}

TEST_F(AppDelegatePanelHookTests, ARunsRowShowsItsTaskAnchoredOnAnOpenCapturePanelThenActivatesTheApplication)
{
    using Request = AgentTaskResultPresentationRouter::Request;
    std::vector<Request> shown;
    AgentTaskResultPresentationRouter::installPresenter([&](const Request& request) { shown.push_back(request); });
    struct PresenterRemoval {
        ~PresenterRemoval() { AgentTaskResultPresentationRouter::installPresenter({}); }
    } removal;
    post("NuvloScheduledAgentTaskWSEvent", {{"event_type", "scheduled_agent_task_run_started"}});
    const auto page =
        std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(delegate->scheduledRunMiniPanelController->webViewHost()->webView());
    const auto root = *TrustedPageFrame::defaultRoot() + "/" + ScheduledRunMiniPanelWebView::assetFolderName;
    const auto clickRow = [&](const char* agentTaskId) {
        page->postScriptMessage(ScheduledRunMiniPanelWebView::handlerName,
                                boost::json::object{{"type", "openAgentTaskInResultWidget"}, {"agentTaskId", agentTaskId}, {"runId", "r1"}},
                                FileURL::fromPath(root + "/" + ScheduledRunMiniPanelWebView::pagePath), true);
        env.runUntilIdle();
    };
    platform->application->resignActive();
    clickRow("");
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(platform->application->isActive());
    clickRow("t1");
    // Without a capture panel open there is nothing to anchor on.
    EXPECT_EQ(shown, (std::vector<Request>{{"t1", std::nullopt}}));
    EXPECT_TRUE(platform->application->isActive());
    // With the capture panel open, the task is anchored on its frame.
    const auto capture = std::make_shared<AgentTaskCaptureInputWindowController>();
    capture->show(std::nullopt);
    env.runUntilIdle();
    ASSERT_TRUE(capture->panel());
    clickRow("t1");
    EXPECT_EQ(shown.back(), (Request{"t1", capture->panel()->frame()}));
    capture->panel()->close();
    env.runUntilIdle();
}

TEST_F(AppDelegatePanelHookTests, DetectedMeetingsBecomeCardsUntilTheirPromptExpiresOrARecordingStarts)
{
    const auto detected = [](const std::string& key) {
        return boost::json::object{{"event_type", "meeting_detected"}, {"meeting", {{"prompt_key", key}, {"mode", "prompt"}, {"app_name", "Talk"}}}};
    };
    post("NuvloMeetingDetectedWSEvent", detected("p1"));
    post("NuvloMeetingDetectedWSEvent", detected("p2"));
    post("NuvloMeetingDetectedWSEvent", detected("p1"));
    ASSERT_TRUE(delegate->meetingDetectedMiniPanelController);
    auto& controller = *delegate->meetingDetectedMiniPanelController;
    ASSERT_EQ(controller.meetings.size(), 2u);
    EXPECT_TRUE(visible(controller.panel()));

    post("NuvloMeetingDetectedWSEvent", {{"event_type", "meeting_prompt_expired"}, {"calendar_event_id", "p2"}});
    EXPECT_EQ(controller.meetings.size(), 1u);
    EXPECT_TRUE(visible(controller.panel()));
    post("NuvloMeetingDetectedWSEvent", {{"event_type", "meeting_prompt_expired"}, {"prompt_key", "p1"}});
    EXPECT_TRUE(controller.meetings.empty());
    EXPECT_FALSE(visible(controller.panel()));

    post("NuvloMeetingDetectedWSEvent", detected("p3"));
    EXPECT_TRUE(visible(controller.panel()));
    post("liveTranscriptionRecordingDidStart", {});
    EXPECT_TRUE(controller.meetings.empty());
    env.fastForwardBy(std::chrono::milliseconds(180));
    EXPECT_FALSE(visible(controller.panel()));
}

TEST_F(AppDelegatePanelHookTests, SuggestionsAreOfferedAndWithdrawnByTheirOutcome)
{
    const auto event = [](const std::string& type, const std::string& id, const std::string& outcome) {
        auto suggestion = json::parse(R"({"suggestion_id":"","created_at":"2026-12-19T06:00:00Z","content_fingerprint":"f",)"
                                      R"("app_name":"Mail","window_title":"Inbox","capability":"agent_task","suggestion_type":"reply",)"
                                      R"("title":"T","summary":"S","instruction":"I","context_text":"C","confidence":0.5,)"
                                      R"("outcome":"","auto_execute_eligible":false})")
                              .as_object();
        suggestion["suggestion_id"] = id;
        suggestion["outcome"] = outcome;
        return boost::json::object{{"event_type", type}, {"suggestion", std::move(suggestion)}};
    };
    post("NuvloAmbientSuggestionWSEvent", {{"event_type", "ambient_suggestion_status_changed"}, {"status", {{"running", true}}}});
    ASSERT_TRUE(delegate->ambientSuggestionsPanelController);
    auto& controller = *delegate->ambientSuggestionsPanelController;
    EXPECT_FALSE(controller.panel()) << "a status alone opens nothing";

    // Undecodable suggestions are dropped without showing the panel.
    auto broken = event("ambient_suggestion_created", "s0", "suggested");
    broken["suggestion"].as_object().erase("window_title");
    post("NuvloAmbientSuggestionWSEvent", broken);
    EXPECT_FALSE(controller.panel());

    post("NuvloAmbientSuggestionWSEvent", event("ambient_suggestion_created", "s1", "suggested"));
    post("NuvloAmbientSuggestionWSEvent", event("ambient_suggestion_created", "s2", "suggested"));
    EXPECT_EQ(controller.suggestions.size(), 2u);
    EXPECT_TRUE(visible(controller.panel()));
    auto& page = dynamic_cast<platform::headless::HeadlessWebView&>(*controller.webViewHost()->webView());
    post("NuvloAmbientSuggestionWSEvent", {{"event_type", "ambient_suggestion_status_changed"}, {"status", {{"running", true}}}});
    env.settle();
    const auto pageCalls = page.pendingEvaluations();
    EXPECT_TRUE(std::any_of(pageCalls.begin(), pageCalls.end(), [](const auto& evaluation) {
        return evaluation.script == R"(window.nuvloAmbientSuggestions.statusChanged({"running":true}))";
    }));
    controller.panel()->orderOut();
    post("NuvloAmbientSuggestionWSEvent", event("ambient_suggestion_updated", "s1", "accepted"));
    EXPECT_EQ(controller.suggestions.count("s1"), 0u);
    EXPECT_FALSE(visible(controller.panel())) << "a withdrawn suggestion does not show a hidden panel";
    post("NuvloAmbientSuggestionWSEvent", event("ambient_suggestion_updated", "s3", "suggested"));
    EXPECT_EQ(controller.suggestions.size(), 2u);
    EXPECT_TRUE(visible(controller.panel()));

    // The status menu's entry brings a miniaturised panel back.
    controller.panel()->miniaturize();
    delegate->showAmbientSuggestionsPanel();
    EXPECT_FALSE(controller.panel()->isMiniaturized());
}

TEST_F(AppDelegatePanelHookTests, TheMeetingApplicationsEndDrivesTheRecordersAutomaticEnd)
{
    auto& coordinator = delegate->statusBarManager->windowCoordinator;
    // Without a session nothing stops, and the end still makes the one coordinator.
    post("NuvloMeetingDetectedWSEvent", {{"event_type", "meeting_ended"}, {"bundle_id", "B"}});
    const auto session = coordinator.meetingSessionCoordinatorStorage();
    ASSERT_TRUE(session);
    EXPECT_FALSE(coordinator.finalizeLiveTranscription("B"));

    const auto recorder = session->ensureSession();
    recorder->setIsRecording(true);
    recorder->autoStartedBundleID = "B";
    const auto ending = [](boost::json::value endsAt) {
        return boost::json::object{{"event_type", "meeting_ending"}, {"bundle_id", "B"}, {"ends_at", endsAt}, {"seconds_until_end", 30}};
    };
    post("NuvloMeetingDetectedWSEvent", ending("1766124000"));
    EXPECT_FALSE(recorder->autoEndCountdown.get()) << "a text deadline is no deadline";
    post("NuvloMeetingDetectedWSEvent", ending(1766124000.5));
    ASSERT_TRUE(recorder->autoEndCountdown.get());
    EXPECT_EQ(recorder->autoEndCountdown.get()->deadline.time_since_epoch(), std::chrono::milliseconds(1766124000500));
    post("NuvloMeetingDetectedWSEvent", {{"event_type", "meeting_end_canceled"}, {"bundle_id", ""}});
    EXPECT_TRUE(recorder->autoEndCountdown.get());
    post("NuvloMeetingDetectedWSEvent", {{"event_type", "meeting_end_canceled"}, {"bundle_id", "B"}});
    EXPECT_FALSE(recorder->autoEndCountdown.get());

    // Only the auto-started application's end stops the recording, and not once the user dismissed it.
    EXPECT_FALSE(coordinator.finalizeLiveTranscription("Other"));
    recorder->isAutoEndDismissed = true;
    EXPECT_FALSE(coordinator.finalizeLiveTranscription("B"));
    recorder->isAutoEndDismissed = false;
    recorder->autoStartedBundleID.reset();
    EXPECT_FALSE(coordinator.finalizeLiveTranscription("B")) << "a recording started by hand";
    EXPECT_TRUE(recorder->isRecording.get());
}

TEST(DetectedMeetingJoinLinks, OnlyWebAndCallLinksAreOpened)
{
    struct Case {
        const char* url;
        bool openable;
    };
    for (const auto& [url, openable] : {Case{"https://meet.example.com/abc", true}, Case{"HTTP://example.com", true},
                                        Case{"zoommtg://zoom.us/join?confno=1", true}, Case{"javascript:alert(1)", false},
                                        Case{"javascript://zoom.us/%0aalert(1)", false}, Case{"file:///x", false},
                                        Case{"https:///nohost", false}, Case{"not a link", false}}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(DetectedMeetingJoinLink::isOpenable(url), openable);
    }
}

TEST_F(AppDelegatePanelHookTests, AJoinLinkIsOpenedOnlyWhenItIsAWebOrCallLink)
{
    DetectedMeetingInfo meeting;
    for (const char* url : {"javascript:alert(1)", "file:///x", "https://meet.example.com/abc", "zoommtg://zoom.us/join"}) {
        meeting.calendarJoinURL = url;
        delegate->openDetectedMeetingJoinLink(meeting);
    }
    EXPECT_EQ(platform->workspace->openedURLs(), (std::vector<std::string>{"https://meet.example.com/abc", "zoommtg://zoom.us/join"}));
}

// A delegate given a client of its own: its panels and windows ask that client's backend, never
// the process's client, which the port file here points at another stand-in.
class AppDelegateOwnClientTests : public testing::AppDelegateTest {
protected:
    AppDelegateOwnClientTests()
        : AppDelegateTest("Nuvlo Client", {}, true)
    {
        writePortFile(elsewhere.port());
    }

    testing::StandInBackend elsewhere;
};

TEST_F(AppDelegateOwnClientTests, ThePanelsAndWindowsOfTheDelegateAskOnlyItsOwnClient)
{
    launch();
    runFor(std::chrono::seconds(4));
    const auto launchRequests = backend->requestCount();
    delegate->openSettings();
    platform->notifications->post("NuvloAmbientSuggestionWSEvent",
                                  {{"event_type", "ambient_suggestion_status_changed"}, {"status", {{"running", true}}}});
    delegate->showAmbientSuggestionsPanel();
    platform->notifications->post("NuvloScheduledAgentTaskWSEvent", {{"event_type", "scheduled_agent_task_run_started"}});
    delegate->statusBarManager->openLiveTranscription();
    delegate->statusBarManager->windowCoordinator.showAgentTaskCaptureWidget(std::nullopt, false);
    delegate->statusBarManager->openVoiceMode();
    delegate->applicationOpenURLs({"nuvlo://mcp/slack_oauth_callback?code=c&state=s"});
    runFor(std::chrono::seconds(4));

    EXPECT_GT(launchRequests, 0u);
    EXPECT_GT(backend->requestCount(), launchRequests) << "the settings window reads its settings";
    EXPECT_FALSE(backend->requestsTo("/meetings").empty()) << "the meeting window's session loads its history";
    EXPECT_EQ(backend->requestsTo("/settings/connections/slack/complete_oauth").size(), 1u);
    // Nothing makes the process's client, whose first probe would go elsewhere.
    std::string strays;
    for (const auto& request : elsewhere.requests())
        strays += request.method + " " + request.path + "\n";
    EXPECT_EQ(strays, "");
}

TEST_F(AppDelegateOwnClientTests, ATokenATaskPageSubmitsConnectsThroughTheDelegatesOwnClient)
{
    const auto row = R"({"id":"c-own","friendly_name":"Files","server_url":"https://files.example/mcp","enabled":true,
        "registered_at":"2026-01-05T10:00:00Z","tools":[]})";
    backend->script("POST", "/settings/connections/manual_token", {testing::ScriptedAnswer::json(200, row)});
    backend->script("GET", "/settings/connections/c-own/tools", {testing::ScriptedAnswer::json(200, row)});
    launch();
    runFor(std::chrono::seconds(4));
    backend->sendToSockets({false, R"({"type":"connection_secret_request","request_id":"own-client-token",)"
                                   R"("server_url":"https://files.example/mcp","friendly_name":"Files","existing_names":[]})"});
    runFor(std::chrono::seconds(1));
    std::vector<boost::json::object> results;
    AgentTaskResultPageServices::installed().submitToken("own-client-token", "Files", std::nullopt, "pasted-token",
                                                         [&](boost::json::object result) { results.push_back(std::move(result)); });
    runFor(std::chrono::seconds(4));

    EXPECT_EQ(backend->requestsTo("/settings/connections/manual_token").size(), 1u);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().at("status"), "connected") << boost::json::serialize(results.front());
    std::string strays;
    for (const auto& request : elsewhere.requests())
        strays += request.method + " " + request.path + "\n";
    EXPECT_EQ(strays, "");
}

} // namespace
} // namespace nuvlo
