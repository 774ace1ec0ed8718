// The backend's model settings, as answered under `settings` by /settings/models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ModelServiceSettings {
    std::int64_t persistenceDuration = 30;
    std::string visionModel = "default";
    std::string languageModel = "default";
    std::string reasoningModel = "default";
    std::string transcriptionModel = "default";
    bool useApiModels = true;

    // A default-built record is the default settings.
    static ModelServiceSettings defaults() { return {}; }

    static constexpr auto fields()
    {
        using T = ModelServiceSettings;
        return json::fields(json::required("persistenceDuration", &T::persistenceDuration),
                            json::required("visionModel", &T::visionModel),
                            json::required("languageModel", &T::languageModel),
                            json::required("reasoningModel", &T::reasoningModel),
                            json::required("transcriptionModel", &T::transcriptionModel),
                            json::required("useApiModels", &T::useApiModels));
    }
};

// The meeting features read the same endpoint into a record of the same shape.
using ReasoningSettingsModelVM = ModelServiceSettings;

} // namespace nuvlo
