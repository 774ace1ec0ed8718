// The user's verdict on one proactive suggestion ("accepted", "rejected").
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AmbientSuggestionOutcomeRequest {
    std::string outcome;

    static constexpr auto fields() { return json::fields(json::required("outcome", &AmbientSuggestionOutcomeRequest::outcome)); }
};

} // namespace nuvlo
