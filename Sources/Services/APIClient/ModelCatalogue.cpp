#include "Services/APIClient/ModelCatalogue.h"

#include <algorithm>
#include <array>
#include <map>

#include "Models/CanonicalText.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {
namespace {

constexpr auto kKeys = json::KeyDecodingStrategy::convertFromSnakeCase;

// The wire records of the three answers; field keys are matched after snake-case key conversion.
struct ResponseWrapper {
    std::string status;
    ModelServiceSettings settings;

    static constexpr auto fields()
    {
        return json::fields(json::required("status", &ResponseWrapper::status),
                            json::required("settings", &ResponseWrapper::settings));
    }
};

struct ModelVariant {
    std::string modelId;
    std::string name;
    std::optional<std::vector<std::string>> capabilities;
    std::optional<bool> valid;

    static constexpr auto fields()
    {
        return json::fields(json::required("modelId", &ModelVariant::modelId), json::required("name", &ModelVariant::name),
                            json::optional("capabilities", &ModelVariant::capabilities),
                            json::optional("valid", &ModelVariant::valid));
    }

    bool canReason() const
    {
        return valid.value_or(false) && capabilities && std::ranges::count(*capabilities, "reasoning") > 0;
    }
};

struct ModelType {
    std::map<std::string, ModelVariant> variants;

    static constexpr auto fields() { return json::fields(json::required("variants", &ModelType::variants)); }
};

struct APIModelResponse {
    ModelServiceInfo entry;
    bool listedAsAPIModel = false;
    std::optional<std::string> description;

    static APIModelResponse decode(const json::Decoder& in)
    {
        auto object = in.object();
        // The catalogue counts every entry as an API model, whatever the answer's flag says.
        const auto listed = object.required<bool>("isApiModel");
        return {{.id = object.required<std::string>("id"),
                 .name = object.required<std::string>("name"),
                 .displayName = object.required<std::string>("displayName"),
                 .provider = object.required<std::string>("provider"),
                 .isApiModel = true},
                listed,
                object.optional<std::string>("description")};
    }
};

struct APIModelsResponseData {
    std::string status;
    std::vector<APIModelResponse> models;
    bool apiModelsEnabled = false;
    std::optional<std::string> currentModel;

    static constexpr auto fields()
    {
        using T = APIModelsResponseData;
        return json::fields(json::required("status", &T::status), json::required("models", &T::models),
                            json::required("apiModelsEnabled", &T::apiModelsEnabled),
                            json::optional("currentModel", &T::currentModel));
    }
};

// Sorts stably by the canonical forms of the projected texts, composed once per entry.
template <typename... Projections>
void stableSortByCanonical(std::vector<ModelServiceInfo>& models, Projections... projections)
{
    using Key = std::array<std::string, sizeof...(Projections)>;
    std::vector<std::pair<Key, ModelServiceInfo>> keyed;
    keyed.reserve(models.size());
    for (auto& model : models)
        keyed.emplace_back(Key{canonicalComposition(projections(model))...}, std::move(model));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    models.clear();
    for (auto& [key, model] : keyed)
        models.push_back(std::move(model));
}

const std::string& byProvider(const ModelServiceInfo& model) { return model.provider; }
const std::string& byDisplayName(const ModelServiceInfo& model) { return model.displayName; }

const std::string& byName(const ModelServiceInfo& model) { return model.name; }

// Local entries in name order, then the API entries as listed, then all by provider and
// display name; both sorts are stable, so equal keys keep local entries first.
std::vector<ModelServiceInfo> merged(std::vector<ModelServiceInfo> local, std::vector<ModelServiceInfo> api)
{
    ModelCatalogue::sortByName(local);
    local.insert(local.end(), std::make_move_iterator(api.begin()), std::make_move_iterator(api.end()));
    stableSortByCanonical(local, byProvider, byDisplayName);
    return local;
}

} // namespace

boost::asio::awaitable<ModelServiceSettings> ModelCatalogue::loadModelSettings(APIClient& client)
{
    std::exception_ptr failure;
    try {
        co_return settingsFromAnswer(co_await client.get("/settings/models"));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return settingsAfterFailure(failure);
}

boost::asio::awaitable<std::vector<ModelServiceInfo>> ModelCatalogue::loadAvailableModels(APIClient& client)
{
    try {
        auto settings = co_await loadModelSettings(client);
        // Decoded before the API models are asked for, so an undecodable answer ends the load.
        auto local = installedReasoningModels(co_await client.get("/models/installed"));
        std::vector<ModelServiceInfo> api;
        if (settings.useApiModels)
            api = ModelCatalogue::apiReasoningModels(co_await client.get("/settings/api_models/reasoning"));
        co_return merged(std::move(local), std::move(api));
    } catch (const std::exception&) {
        co_return std::vector<ModelServiceInfo>{};
    }
}

ModelServiceSettings ModelCatalogue::settingsFromAnswer(std::string_view body)
{
    return json::decodeJSON<ResponseWrapper>(body, kKeys).settings;
}

ModelServiceSettings ModelCatalogue::settingsAfterFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        if (std::string_view(error.what()).find("model_dump") != std::string_view::npos)
            return ModelServiceSettings::defaults();
        throw;
    }
}

std::vector<ModelServiceInfo> ModelCatalogue::catalogue(std::string_view installedBody,
                                                         const std::optional<std::string_view>& apiModelsBody)
{
    try {
        auto local = installedReasoningModels(installedBody);
        auto api = apiModelsBody ? ModelCatalogue::apiReasoningModels(*apiModelsBody) : std::vector<ModelServiceInfo>{};
        return merged(std::move(local), std::move(api));
    } catch (const json::DecodingError&) {
        return {};
    }
}

std::vector<ModelServiceInfo> ModelCatalogue::installedReasoningModels(std::string_view installedBody)
{
    std::vector<ModelServiceInfo> models;
    for (const auto& [groupKey, group] : json::decodeJSON<std::map<std::string, ModelType>>(installedBody, kKeys))
        for (const auto& [variantKey, variant] : group.variants)
            if (variant.canReason())
                models.push_back({variant.modelId, variant.name, variant.name, groupKey, false});
    return models;
}

std::vector<ModelServiceInfo> ModelCatalogue::apiReasoningModels(std::string_view apiModelsBody)
{
    std::vector<ModelServiceInfo> models;
    for (auto& model : json::decodeJSON<APIModelsResponseData>(apiModelsBody, kKeys).models)
        models.push_back(std::move(model.entry));
    return models;
}

std::vector<ModelServiceInfo> ModelCatalogue::listedAPIReasoningModels(std::string_view apiModelsBody)
{
    std::vector<ModelServiceInfo> models;
    for (auto& model : json::decodeJSON<APIModelsResponseData>(apiModelsBody, kKeys).models)
        if (model.listedAsAPIModel)
            models.push_back(std::move(model.entry));
    return models;
}

bool ModelCatalogue::apiModelsEnabled(std::string_view apiModelsBody)
{
    return json::decodeJSON<APIModelsResponseData>(apiModelsBody, kKeys).apiModelsEnabled;
}

void ModelCatalogue::sortByName(std::vector<ModelServiceInfo>& models) { stableSortByCanonical(models, byName); }

void ModelCatalogue::sortByDisplayName(std::vector<ModelServiceInfo>& models)
{
    stableSortByCanonical(models, byDisplayName);
}

} // namespace nuvlo
