// The cloud-model settings as the settings window shows them: the master switch, extended
// thinking, each provider's switch and models, and the models currently chosen.
#pragma once

#include <map>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct APIModelSettings {
    struct CurrentModels {
        std::string reasoning;
        std::string vision;
        std::string language;

        static constexpr auto fields()
        {
            using T = CurrentModels;
            return json::fields(json::required("reasoning", &T::reasoning), json::required("vision", &T::vision),
                                json::required("language", &T::language));
        }
    };

    bool useApiModels = false;
    bool apiExtendedThinking = false;
    bool anthropicEnabled = false;
    bool openaiEnabled = false;
    bool geminiEnabled = false;
    std::map<std::string, bool> anthropicModels;
    std::map<std::string, bool> openaiModels;
    std::map<std::string, bool> geminiModels;
    CurrentModels currentModels;

    static constexpr auto fields()
    {
        using T = APIModelSettings;
        return json::fields(json::required("use_api_models", &T::useApiModels),
                            json::required("api_extended_thinking", &T::apiExtendedThinking),
                            json::required("anthropic_enabled", &T::anthropicEnabled),
                            json::required("openai_enabled", &T::openaiEnabled),
                            json::required("gemini_enabled", &T::geminiEnabled),
                            json::required("anthropic_models", &T::anthropicModels),
                            json::required("openai_models", &T::openaiModels),
                            json::required("gemini_models", &T::geminiModels),
                            json::required("current_models", &T::currentModels));
    }
};

} // namespace nuvlo
