// The backend's answer to switching API transcription on or off.
#pragma once

#include <map>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionAPIToggleResponse {
    std::string status{};
    bool apiTranscriptionModelsEnabled = false;
    std::map<std::string, bool> providersEnabled{};

    static constexpr auto fields()
    {
        using T = TranscriptionAPIToggleResponse;
        return json::fields(json::required("status", &T::status),
                            json::required("api_transcription_models_enabled", &T::apiTranscriptionModelsEnabled),
                            json::required("providers_enabled", &T::providersEnabled));
    }
};

} // namespace nuvlo
