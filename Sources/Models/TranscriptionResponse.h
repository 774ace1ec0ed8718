// The backend's answer to an uploaded audio file: the transcript, and what it found of the file.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionResponse {
    std::string text{};
    std::optional<double> duration{};
    std::optional<std::string> language{};

    static constexpr auto fields()
    {
        using T = TranscriptionResponse;
        return json::fields(json::required("text", &T::text), json::optional("duration", &T::duration),
                            json::optional("language", &T::language));
    }
};

} // namespace nuvlo
