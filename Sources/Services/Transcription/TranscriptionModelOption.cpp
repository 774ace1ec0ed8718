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

// Unreachable, failing or malformed: no choices of that kind.
boost::asio::awaitable<std::vector<TranscriptionModelOption>>
modelOptionsOrNone(boost::asio::awaitable<std::vector<TranscriptionModelOption>> load)
{
    try {
        auto options = co_await std::move(load);
        co_return options;
    } catch (const std::exception&) {
    }
    co_return std::vector<TranscriptionModelOption>{};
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
    auto local = co_await modelOptionsOrNone(loadLocal(client));
    result.localModels = std::move(local);
    auto api = co_await modelOptionsOrNone(loadAPI(client));
    result.apiModels = std::move(api);
    auto current = co_await currentModel(client);
    result.currentModelId = std::move(current);
    co_return result;
}

boost::asio::awaitable<std::vector<TranscriptionModelOption>> TranscriptionModelOption::loadLocal(APIClient& client)
{
    const std::string body = co_await client.get("/models/installed");
    const auto installed = json::decodeJSON<InstalledModels>(body);
    std::vector<TranscriptionModelOption> options{};
    for (const auto& [typeName, type] : installed)
        for (const auto& [variantKey, variant] : type.variants)
            if (canTranscribe(variant))
                options.push_back({.id = variant.name, .displayName = variant.name});
    std::ranges::stable_sort(options, std::less<>(), [](const TranscriptionModelOption& option) {
        return canonicalComposition(option.displayName);
    });
    co_return options;
}

boost::asio::awaitable<std::vector<TranscriptionModelOption>> TranscriptionModelOption::loadAPI(APIClient& client)
{
    const auto answer = co_await getApiTranscriptionModels(client);
    std::vector<TranscriptionModelOption> options{};
    if (answer.apiTranscriptionModelsEnabled)
        for (const auto& model : answer.models)
            options.push_back(
                {.id = model.id, .displayName = model.displayName, .isApiModel = true, .provider = model.provider});
    co_return options;
}

} // namespace nuvlo
