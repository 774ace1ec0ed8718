// The transcription model choices against the stand-in backend.
#include <gtest/gtest.h>

#include "Services/Transcription/TranscriptionModelOption.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using testing::ScriptedAnswer;
using Option = TranscriptionModelOption;

Option local(std::string name) { return {.id = name, .displayName = name}; }

class TranscriptionModelOptionTests : public testing::BackendClientTest {
protected:
    TranscriptionModelOptionTests() { run(client().updatePortAndCheckStatus()); }

    void scriptAPIModels(bool enabled)
    {
        backend->script("GET", "/settings/api_models/transcription",
                        {ScriptedAnswer::json(200, std::string(R"({"status":"success","api_transcription_models_enabled":)") +
                                                       (enabled ? "true" : "false") + R"(,"current_model":"x","models":[
            {"id":"cloud/fast","name":"fast","display_name":"Fast Cloud","provider":"acme","is_api_model":false},
            {"id":"cloud/best","name":"best","display_name":"Best Cloud","provider":"zeta","is_api_model":true}]})")});
    }

    void scriptCurrent(std::string id)
    {
        backend->script("GET", "/settings/models",
                        {ScriptedAnswer::json(200, R"({"status":"success","settings":{"persistence_duration":0,"vision_model":"v",
                            "language_model":"l","reasoning_model":"r","use_api_models":false,
                            "close_assistant_session_on_insert":false,"transcription_model":")" +
                                                       id + R"("}})")});
    }

    Option::LoadResult load() { return run(Option::loadAll(client())).value(); }
};

TEST_F(TranscriptionModelOptionTests, OnlyValidTranscribingVariantsAreLocalChoicesSortedByCodePoint)
{
    backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, R"({
        "whisper": {"variants": {
            "one": {"name": "b", "capabilities": ["transcription"], "valid": true},
            "two": {"name": "A", "capabilities": ["vision", "transcription"], "valid": true},
            "three": {"name": "no-valid", "capabilities": ["transcription"]},
            "four": {"name": "invalid", "capabilities": ["transcription"], "valid": false},
            "five": {"name": "capital", "capabilities": ["Transcription"], "valid": true},
            "six": {"name": "no-capabilities", "valid": true}}},
        "parakeet": {"variants": {
            "one": {"name": "a", "capabilities": ["transcription"], "valid": true},
            "two": {"name": "b", "capabilities": ["transcription"], "valid": true}}}})")});
    scriptAPIModels(true);
    scriptCurrent("b");

    const auto result = load();
    EXPECT_EQ(result.localModels, (std::vector<Option>{local("A"), local("a"), local("b"), local("b")}));
    EXPECT_EQ(result.apiModels,
              (std::vector<Option>{{"cloud/fast", "Fast Cloud", true, "acme"}, {"cloud/best", "Best Cloud", true, "zeta"}}));
    EXPECT_EQ(result.currentModelId, "b");
}

TEST_F(TranscriptionModelOptionTests, EachFailingQuestionEmptiesOnlyItsOwnPart)
{
    // One variant without a name spoils the whole installed list, nothing else.
    backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, R"({
        "whisper": {"variants": {"one": {"name": "a", "capabilities": ["transcription"], "valid": true},
                                 "two": {"capabilities": ["transcription"], "valid": true}}}})")});
    scriptAPIModels(false);
    scriptCurrent("cloud/best");
    auto result = load();
    EXPECT_TRUE(result.localModels.empty());
    EXPECT_TRUE(result.apiModels.empty());
    EXPECT_EQ(result.currentModelId, "cloud/best");

    backend->script("GET", "/models/installed",
                    {ScriptedAnswer::json(200, R"({"w": {"variants": {"v": {"name": "a", "capabilities": ["transcription"], "valid": true}}}})")});
    backend->script("GET", "/settings/api_models/transcription", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    backend->script("GET", "/settings/models", {ScriptedAnswer::text(200, "not json")});
    result = load();
    EXPECT_EQ(result.localModels, std::vector<Option>{local("a")});
    EXPECT_TRUE(result.apiModels.empty());
    EXPECT_EQ(result.currentModelId, "");
}

TEST_F(TranscriptionModelOptionTests, AnUnreachableBackendGivesEmptyAnswers)
{
    backend->stopListening();
    const auto result = load();
    EXPECT_TRUE(result.localModels.empty());
    EXPECT_TRUE(result.apiModels.empty());
    EXPECT_EQ(result.currentModelId, "");
}

} // namespace
} // namespace nuvlo
