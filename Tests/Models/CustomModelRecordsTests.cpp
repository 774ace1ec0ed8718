// The custom-model and cloud-key records on the wire: the listed form with its defaults and its
// conversion, the create body's keys in their order, and the key verdict's open details.
#include <gtest/gtest.h>

#include "Models/APIKeyValidationResponse.h"
#include "Models/CustomModelCreateRequest.h"
#include "Models/CustomModelUpdateRequest.h"
#include "Models/CustomModelsListResponse.h"
#include "Models/DownloadProgressResponse.h"
#include "Models/HFProbeResponse.h"
#include "Platform/JSON/Coding.h"

namespace nuvlo::testing {
namespace {

TEST(CustomModelRecords, AListedModelTakesTheBackendDefaultsAndItsIdAsName)
{
    const auto list = json::decodeJSON<CustomModelsListResponse>(
        R"({"models":{"Org/Model.v2":{},"named":{"display_name":"Named","handler":"llama_cpp","context_window":null,
            "feature_config":{"toolChoice":{"mode":"auto"}}},"blank":{"display_name":""}}})");
    const auto configs = list.configs();
    ASSERT_EQ(configs.size(), 3u);
    const auto& bare = configs[0];
    EXPECT_EQ(bare.modelId, "Org/Model.v2");
    EXPECT_EQ(bare.displayName, "Org/Model.v2");
    EXPECT_EQ(bare.handler, "openai_compatible");
    EXPECT_EQ(bare.contextWindow, 4096);
    EXPECT_EQ(bare.maxOutputTokens, 4096);
    EXPECT_FALSE(bare.requiresAuth);
    EXPECT_EQ(bare.capabilities, (std::vector<std::string>{"reasoning"}));
    EXPECT_TRUE(bare.features.empty());
    EXPECT_FALSE(bare.baseUrl || bare.modelPath || bare.apiKeyName || bare.featureConfig || bare.fileSize);
    EXPECT_EQ(configs[1].displayName, "blank");
    EXPECT_EQ(configs[2].displayName, "Named");
    EXPECT_EQ(configs[2].contextWindow, 4096);
    EXPECT_EQ(json::write(json::encode(*configs[2].featureConfig)), R"({"toolChoice":{"mode":"auto"}})");
}

TEST(CustomModelRecords, UndecodableAnswersFailWhole)
{
    const std::vector<std::function<void()>> cases = {
        [] { json::decodeJSON<CustomModelsListResponse>(R"({"models":{"a":{"context_window":"4096"}}})"); },
        [] { json::decodeJSON<CustomModelsListResponse>(R"({"count":1})"); },
        [] { json::decodeJSON<HFProbeResponse>(R"({"repo_id":"r","gguf_files":[]})"); },
        [] { json::decodeJSON<DownloadProgressResponse>(R"({"model_id":"m","progress":1})"); },
        [] { json::decodeJSON<APIKeyValidationResponse>(R"({"provider":"openai","valid":true,"details":{"steps":[1]}})"); },
    };
    for (std::size_t index = 0; index < cases.size(); ++index)
        EXPECT_THROW(cases[index](), json::DecodingError) << index;
    EXPECT_EQ(json::decodeJSON<DownloadProgressResponse>(R"({"model_id":"m","progress":42,"status":"downloading"})").progress, 42.0);
    EXPECT_FALSE(json::decodeJSON<HFProbeResponse>(R"({"repo_id":"r","gguf_files":[],"safetensor_files":[]})").modelMetadata);
}

TEST(CustomModelRecords, RequestsWriteTheirKeysInOrderAndOnlyWhatIsPresent)
{
    CustomModelCreateRequest bare;
    auto& model = bare.config;
    model.modelId = "m", model.displayName = "M", model.handler = "llama_cpp", model.contextWindow = 8192;
    model.maxOutputTokens = 1024, model.capabilities = {"reasoning"};
    EXPECT_EQ(json::encodeJSON(bare), R"({"model_id":"m","display_name":"M","handler":"llama_cpp","context_window":8192,)"
                                      R"("max_output_tokens":1024,"requires_auth":false,"capabilities":["reasoning"],"features":[]})");

    auto full = bare;
    auto& all = full.config;
    all.baseUrl = "b", all.modelIdentifier = "i", all.modelPath = "p", all.downloadUrl = "d", all.apiKeyName = "n";
    full.apiKey = "k", all.featureConfig = std::map<std::string, json::AnyCodable>{{"x", json::AnyCodable(std::int64_t(1))}};
    all.toolRendering = "r", all.toolCallFormat = "f", all.serverType = "s", all.description = "t", all.fileSize = 9;
    all.fileSizeHuman = "9 B";
    std::vector<std::string> keys;
    const auto encoded = json::encode(full);
    for (const auto& member : encoded.as_object())
        keys.emplace_back(member.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"model_id", "display_name", "handler", "base_url", "model_identifier", "model_path",
                                              "download_url", "context_window", "max_output_tokens", "requires_auth",
                                              "api_key_name", "api_key", "capabilities", "features", "feature_config",
                                              "tool_rendering", "tool_call_format", "server_type", "description", "file_size",
                                              "file_size_human"}));

    CustomModelUpdateRequest update;
    update.displayName = "Only";
    EXPECT_EQ(json::encodeJSON(update), R"({"display_name":"Only"})");
}

TEST(CustomModelRecords, KeyVerdictDetailsHoldPlainValuesAndOnlyATrueValidationCounts)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"provider":"p","valid":true,"details":{"api_validated":true,"n":2,"r":0.5,"s":"x","z":null}})", true},
        {R"({"provider":"p","valid":true,"details":{"api_validated":"true"}})", false},
        {R"({"provider":"p","valid":true,"details":null})", false},
    };
    for (const auto& [answer, validated] : cases)
        EXPECT_EQ(json::decodeJSON<APIKeyValidationResponse>(answer).isAPIValidated(), validated) << answer;
}

} // namespace
} // namespace nuvlo::testing
