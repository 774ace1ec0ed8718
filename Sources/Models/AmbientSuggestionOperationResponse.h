// The answer to reporting a verdict on a proactive suggestion.
#pragma once

#include <optional>
#include <string>

#include "Models/AmbientSuggestionRecord.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AmbientSuggestionOperationResponse {
    bool success = false;
    std::optional<AmbientSuggestionRecord> suggestion;
    std::string message;

    static constexpr auto fields()
    {
        using T = AmbientSuggestionOperationResponse;
        return json::fields(json::required("success", &T::success), json::optional("suggestion", &T::suggestion),
                            json::required("message", &T::message));
    }
};

} // namespace nuvlo
