// The backend's cloud-model settings: the master switches, the chosen models and, per provider,
// its switch, key state and models. Only the load of the cloud-model manager reads it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct APIModelsResponse {
    struct CurrentModelsData {
        std::string reasoning;
        std::string vision;
        std::string language;

        static constexpr auto fields()
        {
            using T = CurrentModelsData;
            return json::fields(json::required("reasoning", &T::reasoning), json::required("vision", &T::vision),
                                json::required("language", &T::language));
        }
    };

    struct SettingsData {
        bool useApiModels = false;
        bool apiExtendedThinking = false;
        CurrentModelsData currentModels;

        static constexpr auto fields()
        {
            using T = SettingsData;
            return json::fields(json::required("use_api_models", &T::useApiModels),
                                json::required("api_extended_thinking", &T::apiExtendedThinking),
                                json::required("current_models", &T::currentModels));
        }
    };

    struct APIModelDetails {
        std::optional<std::string> name;
        std::optional<std::string> displayName;
        std::optional<std::string> description;
        bool enabled = false;
        std::vector<std::string> capabilities;
        std::optional<bool> isDefaultForReasoning;
        std::optional<bool> isDefaultForVision;
        std::optional<bool> supportsExtendedThinking;

        static constexpr auto fields()
        {
            using T = APIModelDetails;
            return json::fields(json::optional("name", &T::name), json::optional("display_name", &T::displayName),
                                json::optional("description", &T::description), json::required("enabled", &T::enabled),
                                json::required("capabilities", &T::capabilities),
                                json::optional("is_default_for_reasoning", &T::isDefaultForReasoning),
                                json::optional("is_default_for_vision", &T::isDefaultForVision),
                                json::optional("supports_extended_thinking", &T::supportsExtendedThinking));
        }
    };

    struct APIProviderModels {
        bool enabled = false;
        std::optional<bool> usingOwnApiKey;
        std::optional<bool> hasKey;
        std::map<std::string, APIModelDetails> models;
        std::optional<std::vector<std::string>> modelOrder;

        static constexpr auto fields()
        {
            using T = APIProviderModels;
            return json::fields(json::required("enabled", &T::enabled),
                                json::optional("using_own_api_key", &T::usingOwnApiKey),
                                json::optional("has_key", &T::hasKey), json::required("models", &T::models),
                                json::optional("model_order", &T::modelOrder));
        }
    };

    std::string status;
    SettingsData settings;
    std::map<std::string, APIProviderModels> apiModels;

    static constexpr auto fields()
    {
        using T = APIModelsResponse;
        return json::fields(json::required("status", &T::status), json::required("settings", &T::settings),
                            json::required("api_models", &T::apiModels));
    }
};

} // namespace nuvlo
