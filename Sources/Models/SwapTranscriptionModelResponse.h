// The backend's answer to a swap of the active transcription model; its words are carried as they come.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct SwapTranscriptionModelResponse {
    std::string modelId{};
    bool loaded = false;
    std::string serviceKind{};
    std::int64_t elapsedMs = 0;
    bool noOp = false;
    // "pending": the activation waits for the current transcription to finish.
    std::optional<std::string> activationStatus{};

    static constexpr auto fields()
    {
        using T = SwapTranscriptionModelResponse;
        return json::fields(json::required("model_id", &T::modelId),
                            json::required("loaded", &T::loaded),
                            json::required("service_kind", &T::serviceKind),
                            json::required("elapsed_ms", &T::elapsedMs),
                            json::required("no_op", &T::noOp),
                            json::optional("activation_status", &T::activationStatus));
    }
};

} // namespace nuvlo
