// The proactive-suggestion operations against the stand-in backend.
#include <gtest/gtest.h>

#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/Coding.h"
#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"
#include "Services/Settings/SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

const std::string kAmbientSuggestionsSettings = R"({"enabled":true,"frequency_minutes":5,"frequency_seconds":300,"evaluation_model":"local",
    "mode":"suggest","enabled_capabilities":["email"],"auto_execute_capabilities":[],"minimum_confidence":0.7,
    "cooldown_minutes":15,"excluded_app_names":[],"allow_cloud_evaluation":false,"panel_position":[10.5,20,1],
    "panel_size":[420,640],"panel_visible_on_launch":true})";

class AmbientSuggestionsAPITests : public SettingsAPITest {
protected:
    AmbientSuggestionsAPITests() { markBackendAvailable(); }
};

TEST_F(AmbientSuggestionsAPITests, SettingsReadTheirGeometryAsArrays)
{
    struct Case {
        std::string settings;
        std::string failurePath;  // empty: decodes
    };
    const std::vector<Case> cases = {
        {kAmbientSuggestionsSettings, ""},
        {replaced(kAmbientSuggestionsSettings, R"("panel_position":[10.5,20,1],)"), ""},
        {replaced(kAmbientSuggestionsSettings, R"("panel_size":[420,640],)"), "settings.panel_size"},
        {replaced(kAmbientSuggestionsSettings, "[420,640]", R"({"width":420,"height":640})"), "settings.panel_size"},
    };
    for (const auto& c : cases) {
        backend->script("GET", "/settings/ambient-suggestions", {ScriptedAnswer::json(200, R"({"settings":)" + c.settings + "}")});
        auto task = run(getAmbientSuggestionSettings(client()));
        if (c.failurePath.empty()) {
            EXPECT_EQ(task.value().panelSize, (WidgetSize{420, 640})) << c.settings;
            EXPECT_EQ(task.value().panelPosition.has_value(), c.settings == kAmbientSuggestionsSettings);
        } else {
            const auto error = task.failureAs<json::DecodingError>();
            ASSERT_TRUE(error) << c.settings;
            EXPECT_EQ(error->path().toString(), c.failurePath);
        }
    }
}

TEST_F(AmbientSuggestionsAPITests, UpdateSendsOnlyWhatIsSet)
{
    backend->script("PUT", "/settings/ambient-suggestions",
                    {ScriptedAnswer::json(200, R"({"status":"partial","updated_settings":)" + kAmbientSuggestionsSettings + "}")});
    AmbientSuggestionSettingsUpdate change;
    change.panelSize = WidgetSize{420, 640};
    EXPECT_TRUE(run(updateAmbientSuggestionSettings(client(), change)).value().panelVisibleOnLaunch);
    run(updateAmbientSuggestionSettings(client(), {})).value();
    const auto sent = requestsTo("/settings/ambient-suggestions");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, R"({"panel_size":[420,640]})");
    EXPECT_EQ(sent[1].body, "{}");
}

TEST_F(AmbientSuggestionsAPITests, StatusNeedsOnlyItsTwoFlags)
{
    backend->script("GET", "/ambient-suggestions/status",
                    {ScriptedAnswer::json(200, R"({"initialized":true,"enabled":true})"),
                     ScriptedAnswer::json(200, R"({"initialized":true,"enabled":true,"is_running":true,"open_suggestions_count":3})")});
    const auto bare = run(getAmbientSuggestionStatus(client())).value();
    AmbientSuggestionStatusResponse flagsOnly;
    flagsOnly.initialized = true;
    flagsOnly.enabled = true;
    EXPECT_EQ(bare, flagsOnly);
    const auto running = run(getAmbientSuggestionStatus(client())).value();
    EXPECT_EQ(running.isRunning, true);
    EXPECT_EQ(running.openSuggestionsCount, 3);
}

TEST_F(AmbientSuggestionsAPITests, OutcomeReturnsTheSuggestionWhateverTheSuccess)
{
    constexpr const char* path = "/ambient-suggestions/suggestions/abc/outcome";
    const std::string suggestion =
        R"({"suggestion_id":"abc","created_at":"2026-12-19T06:00:00Z","content_fingerprint":"f","app_name":"Mail",)"
        R"("window_title":"Inbox","capability":"agent_task","suggestion_type":"reply","title":"Reply to Bo","summary":"S",)"
        R"("instruction":"Reply","context_text":"","confidence":0.5,"outcome":"accepted","auto_execute_eligible":true})";
    backend->script("POST", path,
                    {ScriptedAnswer::json(200, R"({"success":false,"message":"late","suggestion":)" + suggestion + "}"),
                     ScriptedAnswer::json(200, R"({"success":true,"message":"ok"})"),
                     ScriptedAnswer::json(200, R"({"success":true,"suggestion":null})")});
    const auto accepted = run(updateAmbientSuggestionOutcome(client(), "abc", "accepted")).value();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(json::parse(json::encodeJSON(*accepted)), json::parse(suggestion));
    EXPECT_FALSE(run(updateAmbientSuggestionOutcome(client(), "abc", "rejected")).value());
    const auto error = run(updateAmbientSuggestionOutcome(client(), "abc", "rejected")).failureAs<json::DecodingError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path().toString(), "message");
    EXPECT_EQ(requestsTo(path).at(0).body, R"({"outcome":"accepted"})");
}

} // namespace
} // namespace nuvlo::testing
