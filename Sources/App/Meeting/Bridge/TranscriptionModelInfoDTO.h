// One transcription model offered for the meeting.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct TranscriptionModelInfoDTO {
    std::string id;
    std::string name;
    std::string displayName;
    std::optional<std::string> provider;
    // "local", "api" or "custom".
    std::string category;

    bool operator==(const TranscriptionModelInfoDTO&) const = default;

    static constexpr auto fields()
    {
        using T = TranscriptionModelInfoDTO;
        return json::fields(json::required("id", &T::id), json::required("name", &T::name),
                            json::required("displayName", &T::displayName), json::optional("provider", &T::provider),
                            json::required("category", &T::category));
    }
};

} // namespace nuvlo::meeting
