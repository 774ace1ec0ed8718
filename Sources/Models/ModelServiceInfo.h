// One entry of the reasoning model catalogue, and the operations that load the catalogue and
// pick the model a model menu preselects.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ModelServiceSettings.h"

namespace nuvlo {

class APIClient;

struct ModelServiceInfo {
    std::string id;
    std::string name;
    std::string displayName;
    std::string provider;
    bool isApiModel = false;

    // GET /settings/models; a failure naming "model_dump" gives the default settings.
    static boost::asio::awaitable<ModelServiceSettings> loadModelSettings(APIClient& client);
    // The settings, then /models/installed and, with API models in use, /settings/api_models/reasoning,
    // merged as `catalogue` does. Never fails: any failure of a request or an answer gives an empty list.
    static boost::asio::awaitable<std::vector<ModelServiceInfo>> loadAvailableModels(APIClient& client);

    // The `settings` of a /settings/models answer; throws json::DecodingError when it does not decode.
    static ModelServiceSettings settingsFromAnswer(std::string_view body);
    // The default settings when the failure's description names "model_dump" (the backend failed
    // to serialise its settings); any other failure is rethrown unchanged.
    static ModelServiceSettings settingsAfterFailure(const std::exception_ptr& failure);

    // The catalogue from the bodies of /models/installed and, when API models are in use,
    // /settings/api_models/reasoning (absent otherwise). Empty when a body does not decode.
    static std::vector<ModelServiceInfo> catalogue(std::string_view installedBody,
                                                   const std::optional<std::string_view>& apiModelsBody);

    // The id to preselect: the wanted model by id, then by display name, then the first of the
    // kind in use, then the first of all; nothing for an empty list.
    static std::optional<std::string> getRecommendedModelId(const ModelServiceSettings& settings,
                                                            const std::vector<ModelServiceInfo>& availableModels);

    friend bool operator==(const ModelServiceInfo&, const ModelServiceInfo&) = default;
};

// The meeting features list their analysis models in a record of the same shape.
using ReasoningModelInfoVM = ModelServiceInfo;

} // namespace nuvlo
