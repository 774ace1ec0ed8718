// The cloud transcription models pane, played as the page against the stand-in: the three catalogue
// rows, the general settings' last word on the switches, the key save's requests, and the switch
// answers. The typed key reaches the backend's two key routes and nothing else.
#include <algorithm>

#include "SettingsShellTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view transcriptionApiModelsBridge = "nuvloTranscriptionApiModelsBridge";
constexpr const char* modelsPath = "/settings/api_models/transcription";
constexpr const char* typedKey = "sk-typed-0123456789abcdef";

std::string modelList(bool enabled, std::vector<std::string> ids, std::string providers)
{
    boost::json::array models;
    for (const auto& id : ids)
        models.push_back(boost::json::object{{"id", id}, {"name", id}, {"display_name", id}, {"provider", "openai"}, {"is_api_model", true}});
    auto list = boost::json::object{{"status", "success"}, {"models", std::move(models)},
                                    {"api_transcription_models_enabled", enabled}, {"current_model", "whisper-local"}};
    if (!providers.empty())
        list["providers"] = json::parse(providers);
    return json::write(list);
}

class TranscriptionAPIModelsPane : public SettingsShellTest {
protected:
    TranscriptionAPIModelsPane()
    {
        scriptList(false, {}, "");
        backend->script("GET", "/settings/models", {ScriptedAnswer::json(200, R"({"status":"success","settings":{}})")});
        shell().show();
        drive();
    }

    void scriptList(bool enabled, std::vector<std::string> ids, std::string providers)
    {
        backend->script("GET", modelsPath, {ScriptedAnswer::json(200, modelList(enabled, std::move(ids), std::move(providers)))});
    }

    std::vector<boost::json::object> request(boost::json::object body)
    {
        post(transcriptionApiModelsBridge, std::move(body));
        drive();
        return takeEvents("nuvloTranscriptionApiModels");
    }

    std::vector<boost::json::object> open()
    {
        ready(transcriptionApiModelsBridge);
        drive();
        return takeEvents("nuvloTranscriptionApiModels");
    }

    // Method and path of every request to the pane's resources, in order.
    std::vector<std::string> paneRequests() const
    {
        std::vector<std::string> seen;
        for (const auto& request : backend->requests())
            if (request.path.starts_with("/settings/api_models") && request.method != "GET")
                seen.push_back(request.method + " " + request.path);
        return seen;
    }

    static boost::json::array enabledRows(const boost::json::object& state)
    {
        boost::json::array enabled;
        for (const auto& row : state.at("models").as_array())
            enabled.push_back(row.at("enabled"));
        return enabled;
    }
};

TEST_F(TranscriptionAPIModelsPane, InitShowsTheCatalogueEnabledByTheListWithTheGeneralSettingsOnTop)
{
    scriptList(false, {"openai-gpt-4o-transcribe", "someone-else", "openai-gpt-4o-transcribe"},
               R"({"openai":{"enabled":true,"has_key":true}})");
    backend->script("GET", "/settings/models",
                    {ScriptedAnswer::json(200, R"({"settings":{"use_api_transcription_models":true,"openaiTranscriptionEnabled":false}})")});
    const auto sent = open();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], json::parse(R"j({"type":"init","isLoading":false,"useApiTranscriptionModels":true,"openaiEnabled":false,
        "openaiHasKey":true,"protocolVersion":1,"models":[
        {"id":"openai-whisper-1","displayName":"Whisper (OpenAI API)","description":"OpenAI's hosted Whisper model -- proven, reliable transcription","enabled":false},
        {"id":"openai-gpt-4o-transcribe","displayName":"GPT-4o Transcribe (OpenAI API)","description":"GPT-4o-based transcription -- higher accuracy, higher cost","enabled":true},
        {"id":"openai-gpt-4o-mini-transcribe","displayName":"GPT-4o Mini Transcribe (OpenAI API)","description":"Smaller GPT-4o transcription -- good balance of cost and quality","enabled":false}]})j"));

    backend->script("GET", "/settings/models", {ScriptedAnswer::text(200, "not json")});
    EXPECT_EQ(open()[0].at("useApiTranscriptionModels"), false) << "unreadable settings override nothing";
}

TEST_F(TranscriptionAPIModelsPane, AFailedLoadIsALoadError)
{
    for (const auto* path : {modelsPath, "/settings/models"}) {
        scriptList(true, {}, "");
        backend->script("GET", path, {ScriptedAnswer::json(500, "{}")});
        const auto sent = open();
        ASSERT_EQ(sent.size(), 1u) << path;
        EXPECT_EQ(sent[0], (boost::json::object{{"type", "loadError"},
                                                {"message", "Failed to load transcription API models: The Nuvlo backend returned an error (HTTP 500)."}}));
    }
}

TEST_F(TranscriptionAPIModelsPane, AnAcceptedKeyIsStoredEnablesTheProviderAndNeverShows)
{
    EXPECT_EQ(request({{"type", "requestSaveApiKey"}, {"requestId", "k0"}, {"key", ""}}),
              (std::vector<boost::json::object>{{{"type", "intentResult"}, {"requestId", "k0"}, {"status", "error"},
                                                 {"message", "API key cannot be empty."}}}));
    EXPECT_TRUE(paneRequests().empty());

    backend->script("POST", "/settings/api_models/api_keys/test", {ScriptedAnswer::json(200, R"({"provider":"openai","valid":true})")});
    backend->script("POST", "/settings/api_models/api_keys", {ScriptedAnswer::json(200, R"({"status":"success"})")});
    backend->script("PUT", std::string(modelsPath) + "/providers/openai", {ScriptedAnswer::json(200, "{}")});
    scriptList(true, {}, R"({"openai":{"enabled":true,"has_key":true}})");
    const auto lists = requestsTo(modelsPath).size();
    const auto sent = request({{"type", "requestSaveApiKey"}, {"requestId", "k1"}, {"key", typedKey}});

    EXPECT_EQ(paneRequests(), (std::vector<std::string>{"POST /settings/api_models/api_keys/test", "POST /settings/api_models/api_keys",
                                                        "PUT /settings/api_models/transcription/providers/openai"}));
    EXPECT_EQ(json::parse(requestsTo("/settings/api_models/api_keys")[0].body), (boost::json::object{{"provider", "openai"}, {"key", typedKey}}));
    EXPECT_EQ(json::parse(requestsTo(std::string(modelsPath) + "/providers/openai")[0].body), (boost::json::object{{"enabled", true}}));
    EXPECT_EQ(requestsTo(modelsPath).size(), lists + 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("type"), "snapshot");
    EXPECT_EQ(sent[0].at("openaiEnabled"), true);
    EXPECT_EQ(sent[0].at("openaiHasKey"), true);
    EXPECT_EQ(sent[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "k1"}, {"status", "success"},
                                            {"message", "API key is valid and saved"}}));
    for (const auto& event : sent)
        EXPECT_EQ(json::write(event).find(typedKey), std::string::npos);
    for (const auto& line : logLines())
        EXPECT_EQ(line.find(typedKey), std::string::npos) << line;
}

TEST_F(TranscriptionAPIModelsPane, ARejectedKeyIsAnsweredWithTheReason)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"provider":"openai","valid":false})", "Invalid API key"},
        {R"({"provider":"openai","valid":false,"error":"Quota exceeded"})", "Quota exceeded"},
        {R"({"valid":true})", "Validation failed: "},
    };
    for (const auto& [answer, text] : cases) {
        backend->script("POST", "/settings/api_models/api_keys/test", {ScriptedAnswer::json(200, answer)});
        const auto sent = request({{"type", "requestSaveApiKey"}, {"requestId", "k"}, {"key", typedKey}});
        ASSERT_EQ(sent.size(), 2u) << answer;
        EXPECT_EQ(sent[0].at("type"), "snapshot");
        EXPECT_EQ(sent[1].at("status"), "error");
        EXPECT_EQ(std::string(sent[1].at("message").as_string()).substr(0, text.size()), text) << answer;
    }
    EXPECT_TRUE(requestsTo("/settings/api_models/api_keys").empty());
}

TEST_F(TranscriptionAPIModelsPane, SwitchesAreAnsweredByWhatTheBackendThenHolds)
{
    open();
    backend->script("PUT", std::string(modelsPath) + "/openai/openai-whisper-1", {ScriptedAnswer::json(200, "{}")});
    scriptList(true, {"openai-whisper-1"}, "");
    auto sent = request({{"type", "requestToggleModel"}, {"requestId", "m"}, {"modelId", "openai-whisper-1"}, {"enabled", true}});
    EXPECT_EQ(json::parse(requestsTo(std::string(modelsPath) + "/openai/openai-whisper-1")[0].body),
              (boost::json::object{{"enabled", true}, {"set_as_default", false}}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(enabledRows(sent[0]), (boost::json::array{true, false, false}));
    EXPECT_EQ(sent[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "m"}, {"status", "success"}}));

    backend->script("PUT", std::string(modelsPath) + "/toggle",
                    {ScriptedAnswer::json(200, R"({"status":"success","api_transcription_models_enabled":false,"providers_enabled":{}})")});
    scriptList(false, {}, "");
    sent = request({{"type", "requestToggleMaster"}, {"requestId", "t"}, {"enabled", true}});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("useApiTranscriptionModels"), false);
    EXPECT_EQ(sent[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "t"}, {"status", "error"},
                                            {"message", "Failed to update API transcription models."}}));

    backend->script("PUT", std::string(modelsPath) + "/providers/openai", {ScriptedAnswer::json(500, "{}")});
    sent = request({{"type", "requestToggleProvider"}, {"requestId", "p"}, {"enabled", true}});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("openaiEnabled"), false) << "the switch is back where it was";
    EXPECT_EQ(sent[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "p"}, {"status", "error"},
                                            {"message", "Failed to update provider: The Nuvlo backend returned an error (HTTP 500)."}}));
}

TEST_F(TranscriptionAPIModelsPane, MalformedRequestsAreNotAnswered)
{
    for (const auto& body : std::vector<boost::json::object>{
             {{"type", "reactReady"}, {"protocolVersion", "1"}},
             {{"type", "requestToggleMaster"}, {"requestId", "r"}},
             {{"type", "requestToggleProvider"}, {"requestId", 1}, {"enabled", true}},
             {{"type", "requestToggleModel"}, {"requestId", "r"}, {"enabled", true}},
             {{"type", "requestSaveApiKey"}, {"requestId", "r"}, {"key", 5}},
             {{"type", "requestToggleEverything"}, {"requestId", "r"}, {"enabled", true}},
         })
        EXPECT_TRUE(request(body).empty()) << json::write(body);
    EXPECT_TRUE(paneRequests().empty());
}

} // namespace
} // namespace nuvlo::testing
