// The reasoning model catalogue as the backend serves it: the model settings, the installed models and,
// with API models in use, the API models, merged into one list of ModelServiceInfo.
#pragma once

#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ModelServiceInfo.h"
#include "Models/ModelServiceSettings.h"

namespace nuvlo {

class APIClient;

class ModelCatalogue {
public:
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

    // The bodies' parts, each throwing json::DecodingError when its body does not decode.
    // Installed variants that are valid and can reason, in the answer's order, the family key as provider.
    static std::vector<ModelServiceInfo> installedReasoningModels(std::string_view installedBody);
    // Every listed API model, in the answer's order, each counted as an API model.
    static std::vector<ModelServiceInfo> apiReasoningModels(std::string_view apiModelsBody);
    // The same without the entries the answer marks as no API model.
    static std::vector<ModelServiceInfo> listedAPIReasoningModels(std::string_view apiModelsBody);
    static bool apiModelsEnabled(std::string_view apiModelsBody);

    // Stable sorts on the canonical forms of the texts (case-sensitive, no locale rules).
    static void sortByName(std::vector<ModelServiceInfo>& models);
    static void sortByDisplayName(std::vector<ModelServiceInfo>& models);
};

} // namespace nuvlo
