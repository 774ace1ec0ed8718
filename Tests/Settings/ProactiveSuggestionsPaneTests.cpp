// The proactive-suggestion settings: the shared view model's clamps, lists, evaluator choice and
// restores, and the pane's answers to the settings page.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "SettingsShellTest.h"
#include "Platform/Runtime/TaskScope.h"
#include "Settings/ProactiveSuggestions/AmbientSuggestionSettingsViewModel.h"
#include "Platform/Runtime/Sleep.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view suggestionsPath = "/settings/ambient-suggestions";
constexpr std::string_view suggestionsBridge = "nuvloProactiveSuggestionsSettingsBridge";
constexpr std::string_view suggestionsPage = "nuvloProactiveSuggestionsSettings";

constexpr std::string_view storedSuggestionSettings = R"({"enabled": true, "frequency_minutes": 2, "frequency_seconds": 120,
  "evaluation_model": "", "mode": "suggestion_only", "enabled_capabilities": ["assistant_session", "agent_task"],
  "auto_execute_capabilities": ["agent_task"], "minimum_confidence": 0.75, "cooldown_minutes": 30,
  "excluded_app_names": ["Mail"], "allow_cloud_evaluation": false, "panel_size": [392, 276],
  "panel_visible_on_launch": false})";

constexpr std::string_view suggestionInstalledModels = R"({"llama": {"variants": {
  "b": {"model_id": "local-b", "name": "B", "capabilities": ["reasoning"], "valid": true},
  "x": {"model_id": "local-x", "name": "X", "capabilities": ["reasoning"]},
  "e": {"model_id": "local-e", "name": "E", "valid": true}}}})";

std::string suggestionApiModels(bool enabled)
{
    return std::string(R"({"status": "success", "api_models_enabled": )") + (enabled ? "true" : "false") +
           R"(, "models": [
      {"id": "api-c", "name": "c", "display_name": "C", "provider": "openai", "is_api_model": true},
      {"id": "api-a", "name": "a", "display_name": "A", "provider": "anthropic", "is_api_model": true}]})";
}

// The backend as the settings use it: the stored record and both model lists.
void serveSuggestionSettings(StandInBackend& backend, bool apiModelsEnabled = true)
{
    backend.seedSettings(std::string(suggestionsPath), std::string(storedSuggestionSettings));
    backend.script("GET", "/models/installed", {ScriptedAnswer::json(200, std::string(suggestionInstalledModels))});
    backend.script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, suggestionApiModels(apiModelsEnabled))});
}

std::vector<std::string> suggestionWrites(const std::vector<RecordedRequest>& requests)
{
    std::vector<std::string> bodies;
    for (const auto& request : requests)
        if (request.method == "PUT")
            bodies.push_back(request.body);
    return bodies;
}

class ProactiveSuggestionSettings : public BackendClientTest {
protected:
    ProactiveSuggestionSettings() { run(client().updatePortAndCheckStatus()).value(); }

    std::vector<std::string> writes() const { return suggestionWrites(requestsTo(std::string(suggestionsPath))); }

    AmbientSuggestionSettingsViewModel model{client()};
};

TEST_F(ProactiveSuggestionSettings, NumbersAreClampedBeforeTheyAreShownAndSent)
{
    serveSuggestionSettings(*backend);
    run(model.load()).value();
    struct Case {
        double requested;
        bool isFrequency;
        const char* sent;
    };
    for (const auto& [requested, isFrequency, sent] : {Case{0.5, true, R"({"frequency_seconds":1})"},
                                                       Case{5000, true, R"({"frequency_seconds":3600})"},
                                                       Case{-0.2, false, R"({"minimum_confidence":0})"},
                                                       Case{1.7, false, R"({"minimum_confidence":1})"}}) {
        SCOPED_TRACE(sent);
        if (isFrequency)
            run(model.updateAmbientSuggestionFrequencySeconds(requested)).value();
        else
            run(model.updateAmbientSuggestionMinimumConfidence(requested)).value();
        ASSERT_FALSE(writes().empty());
        EXPECT_EQ(writes().back(), sent);
    }
    EXPECT_EQ(model.frequencySeconds, 3600);
    EXPECT_EQ(model.minimumConfidence, 1);
    EXPECT_EQ(model.statusMessage, "Proactive Suggestions confidence threshold updated.");
}

TEST_F(ProactiveSuggestionSettings, EvaluatorsAreLocalFirstByNameAndTheFirstIsChosenUnsaved)
{
    serveSuggestionSettings(*backend);
    run(model.load()).value();
    std::vector<std::string> names;
    for (const auto& choice : model.availableModels)
        names.push_back(choice.displayName);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "C"})) << "invalid and non-reasoning variants are left out";
    EXPECT_EQ(model.localModels().size(), 1u);
    EXPECT_EQ(model.evaluationModel, "local-b");
    EXPECT_FALSE(model.statusMessage);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(model.excludedAppNamesText, "Mail");
    EXPECT_EQ(model.autoExecuteCapabilities, (std::set<std::string>{"agent_task"}));

    // API models switched off offer none; a stored evaluator no longer listed is named.
    backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, std::string(suggestionInstalledModels))});
    backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, suggestionApiModels(false))});
    backend->seedSettings(std::string(suggestionsPath),
                          json::write([] {
                              auto stored = json::parse(storedSuggestionSettings).as_object();
                              stored["evaluation_model"] = "gone";
                              return stored;
                          }()));
    run(model.load()).value();
    EXPECT_EQ(model.availableModels.size(), 1u);
    EXPECT_TRUE(model.selectedEvaluationModelIsUnavailable());
    EXPECT_EQ(model.statusMessage, "Selected evaluator model is not currently available: gone");
}

TEST_F(ProactiveSuggestionSettings, AFailedSaveRestoresWhatWasShown)
{
    // Nothing loaded: the switch goes to the opposite of the request, other values stay as set.
    backend->script("PUT", std::string(suggestionsPath), {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(500, "{}")});
    run(model.updateAmbientSuggestionsEnabled(true)).value();
    EXPECT_FALSE(model.enabled);
    ASSERT_TRUE(model.statusMessage);
    EXPECT_TRUE(model.statusMessage->starts_with("Error updating Proactive Suggestions enabled state: ")) << *model.statusMessage;
    run(model.updateAmbientSuggestionExcludedAppNames({"  Mail  ", "", "Slack\nZoom"})).value();
    EXPECT_EQ(model.excludedAppNamesText, "  Mail  \n\nSlack\nZoom");
    EXPECT_EQ(writes().back(), R"({"excluded_app_names":["Mail","Slack","Zoom"]})");

    // Loaded: a refused capability change shows the loaded sets again.
    serveSuggestionSettings(*backend);
    run(model.load()).value();
    backend->script("PUT", std::string(suggestionsPath), {ScriptedAnswer::json(500, "{}")});
    run(model.updateAmbientSuggestionEnabledCapability("agent_task", false)).value();
    EXPECT_EQ(writes().back(), R"({"enabled_capabilities":["assistant_session"]})");
    EXPECT_EQ(model.autoExecuteCapabilities, (std::set<std::string>{"agent_task"}));
    EXPECT_TRUE(model.statusMessage->starts_with("Error updating Proactive Suggestions enabled capabilities: "));
}

TEST_F(ProactiveSuggestionSettings, ACancelledSaveSaysNothingAndALoadShowsWhatItLoaded)
{
    backend->script("PUT", std::string(suggestionsPath), {ScriptedAnswer::hanging()});
    {
        runtime::TaskScope saving("test");
        saving.spawn("save", model.updateAmbientSuggestionsEnabled(false));
        env.settle();
        ASSERT_EQ(writes().size(), 1u);
        saving.close();
        env.settle();
    }
    EXPECT_FALSE(model.statusMessage && model.statusMessage->starts_with("Error")) << *model.statusMessage;

    // A refused save's error answers that save; the next load says only how it went.
    backend->script("PUT", std::string(suggestionsPath), {ScriptedAnswer::json(500, "{}")});
    run(model.updateAmbientSuggestionCooldownMinutes(45)).value();
    ASSERT_TRUE(model.statusMessage && model.statusMessage->starts_with("Error"));
    serveSuggestionSettings(*backend);
    run(model.load()).value();
    EXPECT_FALSE(model.statusMessage && model.statusMessage->starts_with("Error")) << *model.statusMessage;
}

TEST_F(ProactiveSuggestionSettings, CapabilityChangesSendTheirSortedListsAndShowTheBackendsAnswer)
{
    serveSuggestionSettings(*backend);
    run(model.load()).value();
    run(model.updateAmbientSuggestionEnabledCapability("agent_task", false)).value();
    EXPECT_EQ(writes().back(), R"({"enabled_capabilities":["assistant_session"]})");
    EXPECT_EQ(model.autoExecuteCapabilities, (std::set<std::string>{"agent_task"})) << "as the backend still holds it";
    run(model.updateAmbientSuggestionAutoExecuteCapability("web_search", true)).value();
    EXPECT_EQ(writes().back(),
              R"({"enabled_capabilities":["assistant_session","web_search"],"auto_execute_capabilities":["agent_task","web_search"]})");
    EXPECT_EQ(model.statusMessage, "Proactive Suggestions auto-execute capabilities updated.");
}

TEST_F(ProactiveSuggestionSettings, ASaveDuringALoadSendsNothingAndSaysWhy)
{
    serveSuggestionSettings(*backend);
    auto slow = ScriptedAnswer::json(200, std::string(suggestionInstalledModels));
    slow.delay = 2s;
    backend->script("GET", "/models/installed", {slow});
    StartedTask<void> loading(model.load());
    run(model.updateAmbientSuggestionMode("auto_execute")).value();
    EXPECT_TRUE(model.isLoading);
    EXPECT_EQ(model.statusMessage,
              "Error updating Proactive Suggestions mode: Proactive Suggestions settings are still loading.");
    run([](StartedTask<void>& task) -> boost::asio::awaitable<void> {
        while (!task.done())
            co_await runtime::sleepFor(100ms);
    }(loading)).value();
    EXPECT_TRUE(writes().empty());
}

class ProactiveSuggestionsPane : public SettingsShellTest {
protected:
    ProactiveSuggestionsPane()
    {
        serveSuggestionSettings(*backend);
        shell().show();
    }

    std::vector<boost::json::object> send(boost::json::object body)
    {
        post(suggestionsBridge, std::move(body));
        drive();
        return takeEvents(suggestionsPage);
    }
    std::vector<std::string> writes() const { return suggestionWrites(requestsTo(std::string(suggestionsPath))); }
};

TEST_F(ProactiveSuggestionsPane, ReadyAnswersOnceWithTheTwelveSettingsOfTheLatestLoad)
{
    EXPECT_TRUE(send({{"type", "reactReady"}}).empty());
    EXPECT_TRUE(send({{"type", "reactReady"}, {"protocolVersion", 2}}).empty());

    // Two in quick succession: one answer, from the later load.
    auto slow = ScriptedAnswer::json(200, std::string(suggestionInstalledModels));
    slow.delay = 500ms;
    backend->script("GET", "/models/installed", {slow});
    post(suggestionsBridge, {{"type", "reactReady"}, {"protocolVersion", 1}});
    post(suggestionsBridge, {{"type", "reactReady"}, {"protocolVersion", 1}});
    env.fastForwardBy(2s);
    drive();
    const auto events = takeEvents(suggestionsPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
    EXPECT_EQ(events[0].at("protocolVersion"), 1);
    EXPECT_EQ(events[0].at("isLoading"), false);
    const auto& settings = events[0].at("settings").as_object();
    EXPECT_EQ(settings.size(), 12u);
    EXPECT_EQ(settings.at("enabledCapabilities"), json::parse(R"(["agent_task","assistant_session"])"));
    EXPECT_EQ(settings.at("excludedAppNames"), json::parse(R"(["Mail"])"));
    EXPECT_EQ(settings.at("evaluationModel"), "local-b");
    EXPECT_EQ(settings.at("localModels"),
              json::parse(R"([{"id":"local-b","displayName":"B","provider":"llama","isLocal":true}])"));
    EXPECT_EQ(settings.at("apiModels").as_array().size(), 2u);
}

TEST_F(ProactiveSuggestionsPane, RequestsAnswerWithTheStateThenTheOutcome)
{
    auto events = send({{"type", "requestUpdateFrequencySeconds"}, {"requestId", "r1"}, {"frequencySeconds", 5000}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[0].at("settings").at("frequencySeconds").to_number<double>(), 3600);
    EXPECT_EQ(events[1], json::parse(R"({"type":"intentResult","requestId":"r1","status":"success"})"));

    events = send({{"type", "requestUpdateExcludedAppNames"}, {"requestId", "r2"}, {"excludedAppNames", boost::json::array{}}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("settings").at("excludedAppNames"), boost::json::array{});
    EXPECT_EQ(writes().back(), R"({"excluded_app_names":[]})");

    backend->script("PUT", std::string(suggestionsPath), {ScriptedAnswer::json(503, "{}")});
    events = send({{"type", "requestUpdateMode"}, {"requestId", "r3"}, {"mode", "auto_execute"}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].at("status"), "error");
    EXPECT_TRUE(std::string(events[1].at("message").as_string()).starts_with("Error updating Proactive Suggestions mode: "));

    // Malformed requests get no answer and save nothing.
    const auto written = writes().size();
    for (const auto& body :
         {boost::json::object{{"type", "requestUpdateEnabled"}, {"enabled", true}},
          boost::json::object{{"type", "requestUpdateEnabled"}, {"requestId", "r4"}, {"enabled", "true"}},
          boost::json::object{{"type", "requestUpdateExcludedAppNames"}, {"requestId", "r5"}, {"excludedAppNames", {"Mail", 3}}},
          boost::json::object{{"type", "requestUpdateEnabledCapability"}, {"requestId", "r6"}, {"capability", "agent_task"}},
          boost::json::object{{"type", "requestUpdatePanelSize"}, {"requestId", "r7"}}}) {
        SCOPED_TRACE(json::write(body));
        EXPECT_TRUE(send(body).empty());
    }
    EXPECT_EQ(writes().size(), written);
}

TEST_F(ProactiveSuggestionsPane, ARequestDuringALoadIsRefusedAndNothingIsSaved)
{
    auto slow = ScriptedAnswer::json(200, std::string(suggestionInstalledModels));
    slow.delay = 2s;
    backend->script("GET", "/models/installed", {slow});
    post(suggestionsBridge, {{"type", "reactReady"}, {"protocolVersion", 1}});
    const auto events = send({{"type", "requestUpdateEnabled"}, {"requestId", "r1"}, {"enabled", false}});
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], json::parse(R"({"type":"snapshot","isLoading":true})"));
    EXPECT_EQ(events[1], json::parse(R"({"type":"intentResult","requestId":"r1","status":"error",)"
                                     R"("message":"Error updating Proactive Suggestions enabled state: Proactive Suggestions settings are still loading."})"));
    env.fastForwardBy(3s);
    drive();
    const auto answer = takeEvents(suggestionsPage);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back().at("type"), "init") << json::write(answer.back());
    EXPECT_TRUE(writes().empty());
}

} // namespace
} // namespace nuvlo::testing
