// The panel observers the launch registers: the backend's re-posted socket events open, fill and
// close the small panels.
#include <gtest/gtest.h>

#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"
#include "App/AppDelegate/AppDelegateTest.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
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
        return boost::json::object{{"event_type", "meeting_detected"}, {"meeting", {{"prompt_key", key}, {"mode", mode}, {"app_name", "Talk"}}}};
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
    env.fastForwardBy(std::chrono::milliseconds(180));
    EXPECT_FALSE(visible(controller.panel()));
}

TEST_F(AppDelegatePanelHookTests, SuggestionsAreOfferedAndWithdrawnByTheirOutcome)
{
    const auto event = [](const std::string& type, const std::string& id, const std::string& outcome) {
        return boost::json::object{{"event_type", type}, {"suggestion", {{"suggestion_id", id}, {"outcome", outcome}}}};
    };
    post("NuvloAmbientSuggestionWSEvent", {{"event_type", "ambient_suggestion_status_changed"}, {"status", {{"running", true}}}});
    ASSERT_TRUE(delegate->ambientSuggestionsPanelController);
    auto& controller = *delegate->ambientSuggestionsPanelController;
    EXPECT_FALSE(controller.panel());
    post("NuvloAmbientSuggestionWSEvent", event("ambient_suggestion_created", "s1", "suggested"));
    post("NuvloAmbientSuggestionWSEvent", event("ambient_suggestion_created", "s2", "suggested"));
    EXPECT_EQ(controller.suggestions.size(), 2u);
    EXPECT_TRUE(visible(controller.panel()));
    post("NuvloAmbientSuggestionWSEvent", event("ambient_suggestion_updated", "s1", "accepted"));
    EXPECT_EQ(controller.suggestions.count("s1"), 0u);
    post("NuvloAmbientSuggestionWSEvent", event("ambient_suggestion_updated", "s2", "suggested"));
    EXPECT_EQ(controller.suggestions.size(), 1u);
}

} // namespace
} // namespace nuvlo
