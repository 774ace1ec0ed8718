// The catalogue records: size texts, capabilities, the install status, the format tag, and the
// manifest failures that reject a whole body.
#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"
#include "Settings/Models/ModelDownloadInfo.h"

namespace nuvlo {
namespace {

using Manifest = std::map<std::string, ProviderType>;

Manifest readManifest(std::string_view body)
{
    return json::decodeJSON<Manifest>(body, json::KeyDecodingStrategy::convertFromSnakeCase);
}

ModelDownloadInfo onlyEntry(std::string_view variantJSON)
{
    const auto manifest = readManifest(R"({"Qwen":{"variants":{"qwen3vl-8b-instruct-q4km":)" + std::string(variantJSON) + "}}}");
    const auto& [variantId, variant] = *manifest.at("Qwen").variants.begin();
    return ModelDownloadInfo::fromVariant("Qwen", variantId, variant);
}

TEST(ModelCatalogueRecords, SizeTextsReadAsBytesOrNone)
{
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
        {"4.5GB", 4'500'000'000}, {"0.5gb", 500'000'000}, {"800MB", 800'000'000}, {"1e3mb", 1'000'000'000},
        {"123456", 123'456},      {"+42", 42},            {"-5", -5},          {"4.5 GB", std::nullopt},
        {"4.5GiB", std::nullopt}, {"1,5GB", std::nullopt}, {"gb", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt},       {" 12", std::nullopt},  {"1e300GB", std::nullopt}};
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(ModelDownloadInfo::parseSize(text), bytes) << '"' << text << '"';
}

TEST(ModelCatalogueRecords, AnEntryTakesItsCapabilitiesStatusAndRatingsFromTheVariant)
{
    const auto entry = onlyEntry(R"({"name":"Qwen 3 VL","size":"4.5GB","capabilities":["vision",3,"audio",4,"reasoning",7],
        "recommended_ram":" 16GB ","speed_rating":4,"accuracyRating":5,"handler":"llama_cpp","valid":true,"path":"/m/q"})");
    EXPECT_EQ(entry.id, "Qwen-qwen3vl-8b-instruct-q4km");
    EXPECT_EQ(entry.capabilities, (std::vector{ModelCapabilityType::vision, ModelCapabilityType::reasoning,
                                               ModelCapabilityType::transcription, ModelCapabilityType::reasoning}));
    EXPECT_EQ(entry.variants, (std::map<std::string, std::vector<std::string>>{
                                  {"variants", {"vision", "reasoning", "transcription", "reasoning"}}}));
    EXPECT_EQ(entry.status, ModelDownloadStatus::available("/m/q"));
    EXPECT_EQ(entry.size, 4'500'000'000);
    EXPECT_EQ(entry.recommendedRam, " 16GB ");
    EXPECT_EQ(entry.speedRating, 4);
    EXPECT_EQ(entry.accuracyRating, 5);
    EXPECT_EQ(entry.formatTag(), "GGUF");

    auto other = entry;
    other.recommendedRam = "16GB";
    EXPECT_NE(other, entry);
}

TEST(ModelCatalogueRecords, OnlyAValidVariantWithAPathIsInstalled)
{
    for (const auto* variant : {R"({"name":"n","size":"1","valid":false,"path":"/p"})", R"({"name":"n","size":"1","path":"/p"})",
                                R"({"name":"n","size":"1","valid":true})"})
        EXPECT_EQ(onlyEntry(variant).status, ModelDownloadStatus::downloadable()) << variant;
}

TEST(ModelCatalogueRecords, TheFormatTagKnowsTwoHandlersExactly)
{
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases{
        {"mlx", "MLX"}, {"llama_cpp", "GGUF"}, {"MLX", std::nullopt}, {"gguf", std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& [handler, tag] : cases) {
        ModelDownloadInfo info;
        info.handler = handler;
        EXPECT_EQ(info.formatTag(), tag) << handler.value_or("(none)");
    }
}

TEST(ModelCatalogueRecords, AManifestWithABadCapabilityOrNoSizeFailsWhole)
{
    for (const auto* capability : {"true", "2.5"}) {
        try {
            readManifest(R"({"llm":{"variants":{"a":{"name":"A","size":"1"},"b":{"name":"B","size":"1","capabilities":[)" +
                         std::string(capability) + "]}}}}");
            ADD_FAILURE() << capability;
        } catch (const json::DecodingError& error) {
            EXPECT_NE(std::string(error.what()).find("Not a string or int"), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(readManifest(R"({"llm":{"variants":{"a":{"name":"A"}}}})"), json::DecodingError);
}

} // namespace
} // namespace nuvlo
