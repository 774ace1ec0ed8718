// The panel observers the launch registers: the backend's re-posted socket events open, fill and
// close the small panels.
#include <gtest/gtest.h>

#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"
#include "App/AppDelegate/AppDelegateTest.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"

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

TEST_F(AppDelegatePanelHookTests, DetectedMeetingsBecomeCardsUntilTheirPromptExpiresOrARecordingStarts)
{
    const auto detected = [](const std::string& key, const std::string& mode) {
        return boost::json::object{{"event_type", "meeting_detected"}, {"meeting", {{"prompt_key", key}, {"mode", mode}}}};
    };
    post("NuvloMeetingDetectedWSEvent", detected("p0", "auto_start"));
    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
    post("NuvloMeetingDetectedWSEvent", detected("p1", "prompt"));
    post("NuvloMeetingDetectedWSEvent", detected("p2", "prompt"));
    post("NuvloMeetingDetectedWSEvent", detected("p1", "prompt"));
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

    post("NuvloMeetingDetectedWSEvent", detected("p3", "prompt"));
    EXPECT_TRUE(visible(controller.panel()));
    post("liveTranscriptionRecordingDidStart", {});
    EXPECT_TRUE(controller.meetings.empty());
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

} // namespace
} // namespace nuvlo
