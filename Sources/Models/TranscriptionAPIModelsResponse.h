// The transcription models the backend offers, the API master switch and the model in use.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/TranscriptionAPIModelInfo.h"
#include "Models/TranscriptionAPIProviderStatus.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionAPIModelsResponse {
    std::string status{};
    std::vector<TranscriptionAPIModelInfo> models{};
    bool apiTranscriptionModelsEnabled = false;
    std::string currentModel{};
    std::optional<std::map<std::string, TranscriptionAPIProviderStatus>> providers{};

    static constexpr auto fields()
    {
        using T = TranscriptionAPIModelsResponse;
        return json::fields(json::required("status", &T::status),
                            json::required("models", &T::models),
                            json::required("api_transcription_models_enabled", &T::apiTranscriptionModelsEnabled),
                            json::required("current_model", &T::currentModel),
                            json::optional("providers", &T::providers));
    }
};

} // namespace nuvlo
