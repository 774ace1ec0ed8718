// The cloud-model manager and the reasoning API-models pane against the stand-in: the providers
// and models as loaded, the wording of a key's outcome, and each intent's optimistic change,
// request, single snapshot and answer. A typed key reaches the two key routes and nothing else.
#include "../SettingsShellTest.h"

#include <fstream>

#include "Platform/JSON/JSONParser.h"
#include "Settings/Models/APIModelManager.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view apiBridge = "nuvloReasoningApiModelsBridge";
constexpr const char* reasoningSettingsPath = "/settings/api_models";
constexpr const char* reasoningKeyTestPath = "/settings/api_models/api_keys/test";
constexpr const char* reasoningKeySavePath = "/settings/api_models/api_keys";
constexpr const char* reasoningTypedKey = "sk-reasoning-typed-0123456789";

std::string reasoningSettingsAnswer(bool openaiHasKey)
{
    auto answer = json::parse(R"({"status":"success",
        "settings":{"use_api_models":true,"api_extended_thinking":false,"current_models":{"reasoning":"b","vision":"a","language":""}},
        "api_models":{
          "openai":{"enabled":true,"using_own_api_key":true,"has_key":false,"model_order":["b","x","a"],"models":{
            "a":{"enabled":true,"display_name":"Ay","description":"first","capabilities":["Vision","audio","REASONING"],
                 "is_default_for_reasoning":true,"supports_extended_thinking":true},
            "b":{"enabled":false,"capabilities":[]}}},
          "anthropic":{"enabled":false,"models":{"c":{"name":"Cee","enabled":true,"capabilities":["reasoning"]}}},
          "gemini":{"enabled":true,"has_key":true,"models":{}},
          "mistral":{"enabled":true,"models":{}}}})");
    answer.as_object()["api_models"].as_object()["openai"].as_object()["has_key"] = openaiHasKey;
    return json::write(answer);
}

boost::json::object apiResult(std::string_view id, std::optional<std::string_view> message = {}, bool success = false)
{
    boost::json::object answer{{"type", "intentResult"}, {"requestId", id}, {"status", success || !message ? "success" : "error"}};
    if (message)
        answer["message"] = *message;
    return answer;
}

class ReasoningAPIModelsPane : public SettingsShellTest {
protected:
    ReasoningAPIModelsPane()
    {
        backend->script("GET", reasoningSettingsPath, {ScriptedAnswer::json(200, reasoningSettingsAnswer(false))});
        devLog = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLines.push_back(entry.text); });
        shell().show();
        drive();
    }
    ~ReasoningAPIModelsPane() override { shell().windowWillClose(); }

    std::vector<boost::json::object> open()
    {
        ready(apiBridge);
        drive();
        return takeEvents("nuvloReasoningApiModels");
    }
    std::vector<boost::json::object> request(boost::json::object body)
    {
        post(apiBridge, std::move(body));
        drive();
        return takeEvents("nuvloReasoningApiModels");
    }
    // Every request to the pane's resources but the load, as "METHOD target".
    std::vector<std::string> changes() const
    {
        std::vector<std::string> seen;
        for (const auto& request : backend->requests())
            if (request.path.starts_with(reasoningSettingsPath) && request.method != "GET")
                seen.push_back(request.method + " " + request.target);
        return seen;
    }
    static const boost::json::object& provider(const boost::json::object& state, std::string_view id)
    {
        for (const auto& entry : state.at("providers").as_array())
            if (entry.at("id").as_string() == id)
                return entry.as_object();
        throw std::out_of_range(std::string(id));
    }
    static std::vector<std::string> types(const std::vector<boost::json::object>& events)
    {
        std::vector<std::string> found;
        for (const auto& event : events)
            found.emplace_back(event.at("type").as_string());
        return found;
    }

    std::vector<std::string> devLines;
    runtime::Subscription devLog;
};

TEST_F(ReasoningAPIModelsPane, TheLoadListsKnownProvidersByIdWithTheirModelsInOrder)
{
    const auto sent = open();
    ASSERT_EQ(types(sent), (std::vector<std::string>{"init"}));
    EXPECT_EQ(sent[0].at("useApiModels"), true);
    EXPECT_EQ(sent[0].at("protocolVersion"), 1);
    EXPECT_EQ(sent[0].at("providers"), json::parse(R"([
        {"id":"anthropic","name":"Anthropic","enabled":false,"usingOwnApiKey":false,"hasKey":false,"models":[
          {"id":"c","name":"Cee","description":"","capabilities":["reasoning"],"supportsExtendedThinking":false,"enabled":true}]},
        {"id":"gemini","name":"Gemini","enabled":true,"usingOwnApiKey":false,"hasKey":true,"models":[]},
        {"id":"openai","name":"Openai","enabled":true,"usingOwnApiKey":true,"hasKey":false,"models":[
          {"id":"b","name":"b","description":"","capabilities":[],"supportsExtendedThinking":false,"enabled":false},
          {"id":"a","name":"Ay","description":"first","capabilities":["vision","reasoning"],"supportsExtendedThinking":true,"enabled":true}]}])"));

    const auto loaded = run(APIModelManager(client()).loadApiModels({})).value();
    EXPECT_FALSE(loaded.error);
    EXPECT_TRUE(loaded.settings.openaiEnabled && loaded.settings.geminiEnabled && !loaded.settings.anthropicEnabled);
    EXPECT_EQ(loaded.settings.openaiModels, (std::map<std::string, bool>{{"a", true}, {"b", false}}));
    const auto& openai = loaded.providers.at(2).models;
    EXPECT_TRUE(openai.at(0).isDefaultForReasoning && openai.at(1).isDefaultForVision && !openai.at(1).isDefaultForReasoning);

    backend->script("GET", reasoningSettingsPath, {ScriptedAnswer::json(200, R"({"settings":{},"api_models":{}})")});
    const auto failed = open();
    ASSERT_EQ(types(failed), (std::vector<std::string>{"loadError"}));
    EXPECT_TRUE(std::string_view(failed[0].at("message").as_string()).starts_with("Failed to load API models: "));
}

TEST_F(ReasoningAPIModelsPane, KeySourceAndEmptyKeysAreRefusedAtOnce)
{
    open();
    EXPECT_EQ(request({{"type", "requestToggleProviderKeySource"}, {"requestId", "s"}, {"providerId", "openai"}, {"useOwnKey", true}}),
              (std::vector<boost::json::object>{apiResult("s", "Key source can only be enabled by saving an API key.")}));
    EXPECT_EQ(request({{"type", "requestSaveApiKey"}, {"requestId", "k"}, {"providerId", "openai"}, {"key", ""}}),
              (std::vector<boost::json::object>{apiResult("k", "API key cannot be empty.")}));
    EXPECT_EQ(request({{"type", "requestSaveApiKey"}, {"requestId", "k"}, {"providerId", "nope"}, {"key", reasoningTypedKey}}),
              (std::vector<boost::json::object>{apiResult("k", "Unknown provider.")}));
    EXPECT_EQ(request({{"type", "requestRemoveApiKey"}, {"requestId", "r"}, {"providerId", "nope"}}),
              (std::vector<boost::json::object>{apiResult("r", "Unknown provider.")}));
    for (const auto& body : std::vector<boost::json::object>{
             {{"type", "reactReady"}, {"protocolVersion", 2}},
             {{"type", "requestToggleModel"}, {"requestId", "m"}, {"providerId", "openai"}, {"enabled", true}},
             {{"type", "requestRemoveApiKey"}, {"requestId", 1}, {"providerId", "openai"}},
             {{"type", "requestToggleAll"}, {"requestId", "m"}},
         })
        EXPECT_TRUE(request(body).empty()) << json::write(body);
    EXPECT_TRUE(changes().empty());

    backend->script("POST", reasoningKeyTestPath, {ScriptedAnswer::json(200, R"({"provider":"openai","valid":false})")});
    const auto blanks = request({{"type", "requestSaveApiKey"}, {"requestId", "b"}, {"providerId", "openai"}, {"key", "   "}});
    EXPECT_EQ(blanks.back(), apiResult("b", "Invalid API key format"));
    EXPECT_EQ(json::parse(requestsTo(reasoningKeyTestPath).at(0).body), (boost::json::object{{"provider", "openai"}, {"key", "   "}}));
}

TEST_F(ReasoningAPIModelsPane, EveryIntentThatReachesTheBackendIsOneSnapshotThenOneAnswer)
{
    open();
    backend->script("PUT", "/settings/api_models/toggle", {ScriptedAnswer::json(500, "{}")});
    backend->script("PUT", "/settings/api_models/api_providers/anthropic", {ScriptedAnswer::json(200, "{}")});
    backend->script("PUT", "/settings/api_models/anthropic/c", {ScriptedAnswer::json(200, "{}")});
    backend->script("PUT", "/settings/api_models/api_providers/openai", {ScriptedAnswer::json(200, "{}")});
    const std::vector<std::pair<boost::json::object, boost::json::object>> cases = {
        {{{"type", "requestToggleMaster"}, {"requestId", "1"}, {"enabled", false}},
         apiResult("1", "Failed to update API models setting: The Nuvlo backend returned an error (HTTP 500).")},
        {{{"type", "requestToggleProvider"}, {"requestId", "2"}, {"providerId", "anthropic"}, {"enabled", true}},
         apiResult("2", "Failed to update the provider.")},
        {{{"type", "requestToggleModel"}, {"requestId", "3"}, {"providerId", "anthropic"}, {"modelId", "c"}, {"enabled", true}},
         apiResult("3")},
        {{{"type", "requestToggleProviderKeySource"}, {"requestId", "4"}, {"providerId", "openai"}, {"useOwnKey", false}},
         apiResult("4")},
    };
    for (const auto& [body, answer] : cases) {
        const auto sent = request(body);
        ASSERT_EQ(types(sent), (std::vector<std::string>{"snapshot", "intentResult"})) << json::write(body);
        EXPECT_EQ(sent[1], answer) << json::write(body);
    }
    EXPECT_EQ(changes(), (std::vector<std::string>{"PUT /settings/api_models/toggle", "PUT /settings/api_models/api_providers/anthropic",
                                                   "PUT /settings/api_models/anthropic/c", "PUT /settings/api_models/api_providers/openai"}));
    EXPECT_EQ(json::parse(requestsTo("/settings/api_models/api_providers/anthropic")[0].body),
              (boost::json::object{{"enabled", true}, {"use_own_api_key", false}}));
    EXPECT_EQ(json::parse(requestsTo("/settings/api_models/api_providers/openai")[0].body),
              (boost::json::object{{"enabled", true}, {"use_own_api_key", false}}));
}

TEST_F(ReasoningAPIModelsPane, AModelNeedsTheChosenOwnKeyBeforeItCanBeOn)
{
    open();
    const auto sent = request({{"type", "requestToggleModel"}, {"requestId", "m"}, {"providerId", "openai"}, {"modelId", "b"}, {"enabled", true}});
    ASSERT_EQ(types(sent), (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(provider(sent[0], "openai").at("models").at(0).at("enabled"), false);
    EXPECT_EQ(sent[1], apiResult("m", "You need to set an API key for Openai before enabling models"));
    EXPECT_TRUE(changes().empty());
}

TEST_F(ReasoningAPIModelsPane, RemovingGeminisKeyDeletesBothItsNamesAndReportsTheFailure)
{
    open();
    backend->script("DELETE", "/settings/api_models/api_keys/google", {ScriptedAnswer::json(500, "{}")});
    backend->script("DELETE", "/settings/api_models/api_keys/gemini", {ScriptedAnswer::json(200, "{}")});
    const auto sent = request({{"type", "requestRemoveApiKey"}, {"requestId", "r"}, {"providerId", "gemini"}});
    EXPECT_EQ(changes(), (std::vector<std::string>{"DELETE /settings/api_models/api_keys/google", "DELETE /settings/api_models/api_keys/gemini"}));
    ASSERT_EQ(types(sent), (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(sent[1], apiResult("r", "The Nuvlo backend returned an error (HTTP 500)."));

    backend->script("DELETE", "/settings/api_models/api_keys/google", {ScriptedAnswer::json(200, "{}")});
    EXPECT_EQ(request({{"type", "requestRemoveApiKey"}, {"requestId", "r"}, {"providerId", "gemini"}}).back(),
              apiResult("r", "The API key could not be removed."));
}

TEST_F(ReasoningAPIModelsPane, AKeysOutcomeIsWordedForTheUser)
{
    open();
    backend->script("PUT", "/settings/api_models/api_providers/openai", {ScriptedAnswer::json(200, "{}")});
    backend->script("POST", reasoningKeySavePath, {ScriptedAnswer::json(200, R"({"status":"success"})")});
    const std::vector<std::pair<ScriptedAnswer, boost::json::object>> cases = {
        {ScriptedAnswer::json(200, R"({"provider":"openai","valid":false,"error":"API validation failed: Invalid API key"})"),
         apiResult("k", "The API key was rejected by Openai. Please check that you've entered it correctly.")},
        {ScriptedAnswer::json(200, R"({"provider":"openai","valid":false,"error":"API validation failed: Insufficient quota"})"),
         apiResult("k", "Your Openai account has insufficient quota or credits to use this API key.")},
        {ScriptedAnswer::json(200, R"({"provider":"openai","valid":false,"error":"Invalid API key"})"), apiResult("k", "Invalid API key")},
        {ScriptedAnswer::json(200, R"({"provider":"openai","valid":true,"details":{"checks":[1]}})"),
         apiResult("k", "Error processing API key validation response. Please try again or contact support.")},
        {ScriptedAnswer::json(200, R"({"provider":"openai","valid":true,"details":{"api_validated":true}})"),
         apiResult("k", "API key validated (API validation) and saved successfully", true)},
        {ScriptedAnswer::json(200, R"({"provider":"openai","valid":true})"),
         apiResult("k", "API key validated (format validation) and saved successfully", true)},
        {ScriptedAnswer::json(404, "{}"), apiResult("k", "API key saved (validation service unavailable)", true)},
        {ScriptedAnswer::json(500, "{}"), apiResult("k", "Error validating API key: The Nuvlo backend returned an error (HTTP 500).")},
        {ScriptedAnswer::hanging(), apiResult("k", "Connection timed out while validating the API key. Please try again.")},
    };
    std::vector<boost::json::object> everything;
    for (const auto& [answer, result] : cases) {
        backend->script("POST", reasoningKeyTestPath, {answer});
        auto sent = request({{"type", "requestSaveApiKey"}, {"requestId", "k"}, {"providerId", "openai"}, {"key", reasoningTypedKey}});
        if (sent.empty()) {
            // A test left unanswered ends at its time-out, in virtual time.
            env.fastForwardBy(181s);
            drive();
            sent = takeEvents("nuvloReasoningApiModels");
        }
        ASSERT_EQ(types(sent), (std::vector<std::string>{"snapshot", "intentResult"})) << json::write(result);
        EXPECT_EQ(sent[1], result);
        // Kept as the pane is specified: the choice of an own key stays, whatever the backend said.
        EXPECT_EQ(provider(sent[0], "openai").at("usingOwnApiKey"), true);
        everything.insert(everything.end(), sent.begin(), sent.end());
    }

    backend->stopListening();
    backend->dropConnections();
    const auto refused = request({{"type", "requestSaveApiKey"}, {"requestId", "k"}, {"providerId", "openai"}, {"key", reasoningTypedKey}});
    backend->resumeListening();
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused.back(), apiResult("k", "Could not connect to the Openai API server. Please try again later."));
    everything.insert(everything.end(), refused.begin(), refused.end());
    // The failed reload emptied the list (as specified); the page opens again.
    ASSERT_EQ(types(open()), (std::vector<std::string>{"init"}));

    backend->script("POST", reasoningKeyTestPath, {ScriptedAnswer::json(200, R"({"provider":"openai","valid":true})")});
    backend->script("POST", reasoningKeySavePath, {ScriptedAnswer::json(500, "{}")});
    const auto unsaved = request({{"type", "requestSaveApiKey"}, {"requestId", "k"}, {"providerId", "openai"}, {"key", reasoningTypedKey}});
    ASSERT_FALSE(unsaved.empty());
    EXPECT_EQ(unsaved.back(), apiResult("k", "Error validating API key: The Nuvlo backend returned an error (HTTP 500)."));
    everything.insert(everything.end(), unsaved.begin(), unsaved.end());

    for (const auto& event : everything)
        EXPECT_EQ(json::write(event).find(reasoningTypedKey), std::string::npos);
    for (const auto& line : logLines())
        EXPECT_EQ(line.find(reasoningTypedKey), std::string::npos) << line;
    for (const auto& line : devLines)
        EXPECT_EQ(line.find(reasoningTypedKey), std::string::npos) << line;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find(reasoningTypedKey), std::string::npos) << entry.path();
    }
}

} // namespace
} // namespace nuvlo::testing
