#include "Services/Transcription/TranscriptionModelOption.h"

#include <algorithm>
#include <exception>
#include <map>

#include "Models/CanonicalText.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/CurrentTranscriptionModel.h"
#include "Services/Settings/TranscriptionModelSettingsAPI.h"

namespace nuvlo {

namespace {

struct InstalledModelVariant {
    std::string name{};
    std::optional<std::vector<std::string>> capabilities{};
    std::optional<bool> valid{};

    static constexpr auto fields()
    {
        using T = InstalledModelVariant;
        return json::fields(json::required("name", &T::name), json::optional("capabilities", &T::capabilities),
                            json::optional("valid", &T::valid));
    }
};

struct InstalledModelType {
    std::map<std::string, InstalledModelVariant> variants{};

    static constexpr auto fields() { return json::fields(json::required("variants", &InstalledModelType::variants)); }
};

using InstalledModels = std::map<std::string, InstalledModelType>;

bool canTranscribe(const InstalledModelVariant& variant)
{
    return variant.valid.value_or(false) && variant.capabilities &&
           std::ranges::find(*variant.capabilities, "transcription") != variant.capabilities->end();
}

boost::asio::awaitable<std::vector<TranscriptionModelOption>> installedLocalModels(APIClient& client)
{
    std::vector<TranscriptionModelOption> options{};
    try {
        const std::string body = co_await client.get("/models/installed");
        const auto installed = json::decodeJSON<InstalledModels>(body);
        for (const auto& [typeName, type] : installed)
            for (const auto& [variantKey, variant] : type.variants)
                if (canTranscribe(variant))
                    options.push_back({.id = variant.name, .displayName = variant.name});
    } catch (const std::exception&) {
        // Unreachable, failing or malformed: no local choices.
        options.clear();
    }
    co_return options;
}

boost::asio::awaitable<std::vector<TranscriptionModelOption>> offeredAPIModels(APIClient& client)
{
    std::vector<TranscriptionModelOption> options{};
    try {
        const auto answer = co_await getApiTranscriptionModels(client);
        if (answer.apiTranscriptionModelsEnabled)
            for (const auto& model : answer.models)
                options.push_back(
                    {.id = model.id, .displayName = model.displayName, .isApiModel = true, .provider = model.provider});
    } catch (const std::exception&) {
        options.clear();
    }
    co_return options;
}

boost::asio::awaitable<std::string> currentModel(APIClient& client)
{
    try {
        std::string current = co_await getCurrentTranscriptionModel(client);
        co_return current;
    } catch (const std::exception&) {
        // Already logged by the read itself.
    }
    co_return std::string();
}

} // namespace

boost::asio::awaitable<TranscriptionModelOption::LoadResult> TranscriptionModelOption::loadAll(APIClient& client)
{
    LoadResult result;
    auto local = co_await installedLocalModels(client);
    result.localModels = std::move(local);
    auto api = co_await offeredAPIModels(client);
    result.apiModels = std::move(api);
    auto current = co_await currentModel(client);
    result.currentModelId = std::move(current);
    std::ranges::stable_sort(result.localModels, std::less<>(), [](const TranscriptionModelOption& option) {
        return canonicalComposition(option.displayName);
    });
    co_return result;
}

} // namespace nuvlo
