#include <gtest/gtest.h>

#include "Services/APIClient/ModelCatalogue.h"
#include "ModelFixtures.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

ModelServiceInfo local(std::string id, std::string name, std::string provider)
{
    return {id, name, name, std::move(provider), false};
}

ModelServiceInfo api(std::string id, std::string displayName, std::string provider)
{
    return {id, id, std::move(displayName), std::move(provider), true};
}

std::vector<std::string> ids(const std::vector<ModelServiceInfo>& models)
{
    std::vector<std::string> result;
    for (const auto& model : models)
        result.push_back(model.id);
    return result;
}

TEST(ModelCatalogue, MergesLocalAndApiModelsFromTheBackendsAnswers)
{
    auto settings = ModelCatalogue::settingsFromAnswer(fixture("settings-models.json"));
    EXPECT_EQ(settings, (ModelServiceSettings{45, "llava:7b", "default", "Claude Sonnet", "whisper-small", true}));
    const std::string snakeSettings = R"({"persistence_duration":45,"vision_model":"v","language_model":"l",)"
                                      R"("reasoning_model":"r","transcription_model":"t","use_api_models":false})";
    EXPECT_EQ(roundTrip<ModelServiceSettings>(snakeSettings, KeyDecodingStrategy::convertFromSnakeCase,
                                              KeyEncodingStrategy::convertToSnakeCase),
              snakeSettings);

    std::string apiModels = fixture("api-models-reasoning.json");
    auto catalogue = ModelCatalogue::catalogue(fixture("models-installed.json"), apiModels);
    // Capital providers sort first; equal provider and display name keep the local entry first.
    EXPECT_EQ(catalogue, (std::vector<ModelServiceInfo>{
                             api("claude-haiku", "Claude Haiku", "Anthropic"),
                             local("local-sonnet", "Claude Sonnet", "Anthropic"),
                             api("claude-sonnet", "Claude Sonnet", "Anthropic"),
                             local("deepseek-r1:7b", "DeepSeek R1", "ollama"),
                             local("qwen3:8b", "Qwen 3 8B", "ollama"),
                             {"gpt-4.1", "gpt-4.1", "GPT-4.1", "openai", true},
                         }));
    // The last model shown as "Claude Sonnet" is the API one.
    EXPECT_EQ(ModelServiceInfo::getRecommendedModelId(settings, catalogue), "claude-sonnet");

    auto localOnly = ModelCatalogue::catalogue(fixture("models-installed.json"), std::nullopt);
    EXPECT_EQ(ids(localOnly), (std::vector<std::string>{"local-sonnet", "deepseek-r1:7b", "qwen3:8b"}));
}

TEST(ModelCatalogue, AnyUndecodableAnswerEmptiesTheCatalogue)
{
    const std::string installed = fixture("models-installed.json");
    const std::string apiModels = fixture("api-models-reasoning.json");
    struct Case {
        const char* name;
        std::string installed;
        std::optional<std::string> apiModels;
    };
    const std::vector<Case> cases = {
        {"group without variants", R"({"ollama":{"display":"x"}})", std::nullopt},
        {"variant without a model id", R"({"g":{"variants":{"a":{"name":"A","valid":true}}}})", std::nullopt},
        {"variant without a name", R"({"g":{"variants":{"a":{"model_id":"a"}}}})", std::nullopt},
        {"capabilities of the wrong type", R"({"g":{"variants":{"a":{"model_id":"a","name":"A","capabilities":"reasoning"}}}})",
         std::nullopt},
        {"top-level member that is not a group", replaced(installed, "{", R"({"version":"2",)"), std::nullopt},
        {"installed answer that is not JSON", "<html>", std::nullopt},
        {"API answer without models", installed, R"({"status":"ok","api_models_enabled":true})"},
        {"API model without a display name", installed, replaced(apiModels, R"("display_name": "GPT-4.1", )")},
        {"API model flag that is not a flag", installed, replaced(apiModels, R"("is_api_model": false)", R"("is_api_model": "no")")},
        {"API answer that is not JSON", installed, ""},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> apiBody;
        if (c.apiModels)
            apiBody = *c.apiModels;
        EXPECT_TRUE(ModelCatalogue::catalogue(c.installed, apiBody).empty()) << c.name;
    }
}

TEST(ModelCatalogue, CanonicallyEquivalentTextsSortAsEqual)
{
    const std::string composed = "\u00e9cole";
    const std::string decomposed = "e\u0301cole";
    auto installed = R"({"g1":{"variants":{"a":{"model_id":"b-model","name":"B","capabilities":["reasoning"],"valid":true}}},)"
                     R"("g2":{"variants":{"a":{"model_id":"a-model","name":"A","capabilities":["reasoning"],"valid":true}}}})";
    auto apiModels = R"({"status":"ok","api_models_enabled":true,"models":[)"
                     R"({"id":"x","name":"x","display_name":"B","provider":")" + decomposed + R"(","is_api_model":true},)"
                     R"({"id":"y","name":"y","display_name":"A","provider":")" + composed + R"(","is_api_model":true}]})";
    // "é" sorts after every ASCII provider by scalar value; byte order would put the decomposed
    // provider, and so "B", before "A".
    EXPECT_EQ(ids(ModelCatalogue::catalogue(installed, std::string_view(apiModels))),
              (std::vector<std::string>{"b-model", "a-model", "y", "x"}));
}

TEST(ModelCatalogue, PreselectionPrefersIdThenDisplayNameThenKindInUse)
{
    const std::vector<ModelServiceInfo> models = {
        local("qwen3:8b", "Qwen", "ollama"),
        local("deepseek", "qwen3:8b", "ollama"),
        api("caf\u00e9", "Caf\u00e9 Model", "p"),
        api("gpt", "Shared", "openai"),
        api("o3", "Shared", "openai"),
    };
    const std::vector<ModelServiceInfo> localOnly(models.begin(), models.begin() + 2);
    struct Case {
        const char* name;
        std::string wanted;
        bool useApiModels;
        std::vector<ModelServiceInfo> available;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"id match beats a display-name match", "qwen3:8b", true, models, "qwen3:8b"},
        {"display name picks the last such model", "Shared", false, models, "o3"},
        {"canonically equivalent id", "cafe\u0301", false, models, "caf\u00e9"},
        {"no trimming or case folding", "Qwen3:8b", true, models, "caf\u00e9"},
        {"first of the kind in use", "missing", false, models, "qwen3:8b"},
        {"first API model when API models are in use", "missing", true, models, "caf\u00e9"},
        {"first model when none is of the kind in use", "missing", true, localOnly, "qwen3:8b"},
        {"nothing for an empty list", "qwen3:8b", true, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        ModelServiceSettings settings;
        settings.reasoningModel = c.wanted;
        settings.useApiModels = c.useApiModels;
        EXPECT_EQ(ModelServiceInfo::getRecommendedModelId(settings, c.available), c.expected) << c.name;
    }
}

TEST(ModelCatalogue, OnlyAModelDumpFailureFallsBackToTheDefaultSettings)
{
    auto failure = [](const char* description) { return std::make_exception_ptr(std::runtime_error(description)); };
    EXPECT_EQ(ModelCatalogue::settingsAfterFailure(failure("'dict' object has no attribute 'model_dump'")),
              (ModelServiceSettings{30, "default", "default", "default", "default", true}));
    EXPECT_THROW(ModelCatalogue::settingsAfterFailure(failure("Model_Dump failed")), std::runtime_error);
    EXPECT_THROW(ModelCatalogue::settingsFromAnswer(R"({"status":"ok","settings":{"persistence_duration":30}})"),
                 json::DecodingError);
    EXPECT_THROW(ModelCatalogue::settingsFromAnswer(R"({"settings":{}})"), json::DecodingError);
}

} // namespace
} // namespace nuvlo::testing
