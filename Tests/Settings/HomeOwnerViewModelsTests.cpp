// The meeting-detection and proactive-suggestion view models as far as the Home pane uses them:
// load, the enabled switch with its status text, and the way back on a refusal.
#include <gtest/gtest.h>

#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"
#include "Settings/ProactiveSuggestions/AmbientSuggestionSettingsViewModel.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view homeMeetingSettings = R"({"enabled": false, "start_at_startup": false, "mode": "auto",
  "poll_seconds": 5, "excluded_bundle_ids": [], "excluded_app_names": [], "cooldown_minutes": 10,
  "use_calendar_enrichment": false, "require_calendar_match": false, "auto_end": true, "inactivity_timeout_minutes": 5})";

class HomeOwnerViewModels : public BackendClientTest {
protected:
    HomeOwnerViewModels()
    {
        backend->seedSettings("/settings/meeting-detection", std::string(homeMeetingSettings));
        run(client().updatePortAndCheckStatus()).value();
    }
};

TEST_F(HomeOwnerViewModels, MeetingDetectionLoadsAndSwitchesWithItsText)
{
    MeetingDetectionSettingsViewModel model(client());
    run(model.load()).value();
    EXPECT_FALSE(model.statusMessage);
    EXPECT_FALSE(model.enabled);
    run(model.updateEnabled(true)).value();
    EXPECT_TRUE(model.enabled);
    EXPECT_EQ(model.statusMessage, "Meeting/Call Detection enabled.");
    const auto writes = requestsTo("/settings/meeting-detection");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().body, R"({"enabled":true})");
}

TEST_F(HomeOwnerViewModels, ARefusedSwitchGoesBackAndSaysError)
{
    MeetingDetectionSettingsViewModel meeting(client());
    run(meeting.load()).value();
    backend->script("PUT", "/settings/meeting-detection", {ScriptedAnswer::json(500, "{}")});
    run(meeting.updateEnabled(true)).value();
    EXPECT_FALSE(meeting.enabled);
    ASSERT_TRUE(meeting.statusMessage);
    EXPECT_NE(meeting.statusMessage->find("Error"), std::string::npos);

    AmbientSuggestionSettingsViewModel suggestions(client());
    backend->script("GET", "/settings/ambient-suggestions", {ScriptedAnswer::json(500, "{}")});
    run(suggestions.load()).value();
    ASSERT_TRUE(suggestions.statusMessage);
    EXPECT_TRUE(suggestions.statusMessage->starts_with("Error loading Proactive Suggestions settings: "));
    backend->script("PUT", "/settings/ambient-suggestions", {ScriptedAnswer::json(500, "{}")});
    run(suggestions.updateAmbientSuggestionsEnabled(true)).value();
    EXPECT_FALSE(suggestions.enabled);
    EXPECT_NE(suggestions.statusMessage->find("Error"), std::string::npos);
}

TEST_F(HomeOwnerViewModels, AFailedMeetingLoadSaysSo)
{
    backend->script("GET", "/settings/meeting-detection", {ScriptedAnswer::json(500, "{}")});
    MeetingDetectionSettingsViewModel model(client());
    run(model.load()).value();
    ASSERT_TRUE(model.statusMessage);
    EXPECT_TRUE(model.statusMessage->starts_with("Error loading Meeting/Call Detection settings: "));
}

} // namespace
} // namespace nuvlo::testing
