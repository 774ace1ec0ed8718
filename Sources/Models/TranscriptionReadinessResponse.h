// Whether the backend can transcribe right now, and why not.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionReadinessResponse {
    bool ready = false;
    std::optional<std::string> message;

    // The text to show when transcription cannot proceed: the trimmed message of a not-ready
    // answer; nothing when ready, or when there is no message to show.
    std::optional<std::string> blockingMessage() const;

    static constexpr auto fields()
    {
        using T = TranscriptionReadinessResponse;
        return json::fields(json::required("ready", &T::ready), json::optional("message", &T::message));
    }
};

} // namespace nuvlo
