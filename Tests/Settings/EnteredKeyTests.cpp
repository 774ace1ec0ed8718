// Every settings field a person types or pastes a key into, played as its page against the
// stand-in: a paste's trailing line break is no part of the key, and a key a request header
// could not carry is refused where it is entered, with the field's own answer, and never sent.
#include <functional>

#include "SettingsShellTest.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::testing {
namespace {

struct KeyField {
    std::string label;
    std::string_view bridge;
    std::string_view page;
    // The page's request with `key` in it.
    std::function<boost::json::object(const std::string& key)> intent;
    // The backend request the key reaches, and the key of its body that holds it.
    std::string method;
    std::string path;
    std::string bodyKey;
    // The field's answer to a key it refuses; none when it answers nothing.
    std::optional<boost::json::object> refusal;
};

boost::json::object intentError(std::string_view requestId, std::string_view message)
{
    return {{"type", "intentResult"}, {"requestId", requestId}, {"status", "error"}, {"message", message}};
}

boost::json::object customModel(const std::string& key)
{
    return {{"type", "requestCreateModel"}, {"requestId", "c"}, {"modelId", "new"}, {"displayName", "New"},
            {"handler", "openai_compatible"}, {"contextWindow", 4096}, {"maxOutputTokens", 512}, {"requiresAuth", true},
            {"features", boost::json::array{}}, {"apiKey", key}};
}

const std::vector<KeyField>& keyFields()
{
    static const std::vector<KeyField> fields = {
        {"reasoning API key", "nuvloReasoningApiModelsBridge", "nuvloReasoningApiModels",
         [](const std::string& key) {
             return boost::json::object{{"type", "requestSaveApiKey"}, {"requestId", "k"}, {"providerId", "openai"}, {"key", key}};
         },
         "POST", "/settings/api_models/api_keys/test", "key", intentError("k", "API key cannot be empty.")},
        {"transcription API key", "nuvloTranscriptionApiModelsBridge", "nuvloTranscriptionApiModels",
         [](const std::string& key) { return boost::json::object{{"type", "requestSaveApiKey"}, {"requestId", "k"}, {"key", key}}; },
         "POST", "/settings/api_models/api_keys/test", "key", intentError("k", "API key cannot be empty.")},
        {"cloud transcription key", "nuvloCloudTranscriptionBridge", "nuvloCloudTranscription",
         [](const std::string& key) {
             return boost::json::object{{"type", "requestSaveKey"}, {"requestId", "k"}, {"provider", "deepgram"}, {"key", key}};
         },
         "PUT", "/meetings/cloud-transcription/keys/deepgram", "api_key", std::nullopt},
        {"custom model's key", "nuvloCustomModelsBridge", "nuvloCustomModels", customModel, "POST", "/models/custom", "api_key",
         intentError("c", "Malformed create-model request.")},
        {"custom model connection test's key", "nuvloCustomModelsBridge", "nuvloCustomModels",
         [](const std::string& key) {
             return boost::json::object{{"type", "requestTestConnection"}, {"requestId", "t"}, {"handler", "openai_compatible"},
                                        {"baseUrl", "http://e"}, {"modelIdentifier", "gpt"}, {"apiKey", key}};
         },
         "POST", "/models/custom/connection-test", "api_key",
         boost::json::object{{"type", "connectionTestResult"}, {"requestId", "t"}, {"success", false},
                             {"message", "Malformed connection-test request."}}},
    };
    return fields;
}

class EnteredKeyTest : public SettingsShellTest {
protected:
    EnteredKeyTest()
    {
        backend->script("GET", "/settings/api_models", {ScriptedAnswer::json(200, R"({"status":"success",
            "settings":{"use_api_models":true,"api_extended_thinking":false,"current_models":{"reasoning":"","vision":"","language":""}},
            "api_models":{"openai":{"enabled":true,"using_own_api_key":true,"has_key":false,"models":{}}}})")});
        backend->script("POST", "/settings/api_models/api_keys/test", {ScriptedAnswer::json(200, R"({"provider":"openai","valid":false})")});
        backend->script("PUT", "/meetings/cloud-transcription/keys/deepgram", {ScriptedAnswer::json(200, "{}")});
        backend->script("POST", "/models/custom", {ScriptedAnswer::json(200, R"({"status":"success"})")});
        backend->script("POST", "/models/custom/connection-test", {ScriptedAnswer::json(200, R"({"success":true,"message":"Reached"})")});
        shell().show();
        drive();
        for (const auto& field : keyFields())
            ready(field.bridge);
        drive();
        for (const auto& field : keyFields())
            takeEvents(field.page);
    }
    ~EnteredKeyTest() override { shell().windowWillClose(); }

    std::vector<RecordedRequest> reaching(const KeyField& field) const
    {
        std::vector<RecordedRequest> found;
        for (auto& request : requestsTo(field.path))
            if (request.method == field.method)
                found.push_back(std::move(request));
        return found;
    }
};

TEST_F(EnteredKeyTest, AKeyIsSentWithoutAPastesLineBreakAndOneAHeaderCannotCarryIsRefusedWhereItIsEntered)
{
    struct Typed {
        std::string label;
        std::string typed;
        std::optional<std::string> sent;
    };
    const std::vector<Typed> typedKeys = {
        {"a paste's LF", "sk-typed-1\n", "sk-typed-1"},
        {"a paste's CRLF", "sk-typed-1\r\n", "sk-typed-1"},
        {"HTAB and blanks", "sk typed\t1", "sk typed\t1"},
        {"a line of its own", "sk-typed-1\r\nX-Injected: yes", std::nullopt},
        {"a lone CR inside", "sk\rtyped", std::nullopt},
        {"NUL", std::string("sk\0typed", 8), std::nullopt},
        {"another control character", "sk\x1b[0mtyped", std::nullopt},
    };
    for (const auto& field : keyFields()) {
        for (const auto& [label, typed, sent] : typedKeys) {
            SCOPED_TRACE(field.label + ", " + label);
            const auto before = reaching(field).size();
            post(field.bridge, field.intent(typed));
            drive();
            const auto events = takeEvents(field.page);
            const auto reached = reaching(field);
            if (!sent) {
                EXPECT_EQ(reached.size(), before);
                EXPECT_EQ(events, field.refusal ? std::vector<boost::json::object>{*field.refusal} : std::vector<boost::json::object>{});
                continue;
            }
            ASSERT_EQ(reached.size(), before + 1);
            EXPECT_EQ(json::parse(reached.back().body).at(field.bodyKey), boost::json::value(*sent));
        }
    }
}

} // namespace
} // namespace nuvlo::testing
