// The answer to a memory-card command (run a pass, retry, cancel).
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DerozuNarrativeRunResponse {
    std::optional<std::string> status;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = DerozuNarrativeRunResponse;
        return json::fields(json::optional("status", &T::status), json::optional("message", &T::message));
    }
};

} // namespace nuvlo
