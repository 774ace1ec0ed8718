// The state of the skill reconciliation session.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ReconciliationStatusDTO {
    bool active = false;
    std::optional<std::string> sessionId;
    std::optional<std::string> status;
    std::int64_t pendingCount = 0;
    std::int64_t actionCount = 0;

    static constexpr auto fields()
    {
        using T = ReconciliationStatusDTO;
        return json::fields(json::required("active", &T::active), json::optional("sessionId", &T::sessionId),
                            json::optional("status", &T::status), json::required("pendingCount", &T::pendingCount),
                            json::required("actionCount", &T::actionCount));
    }
};

} // namespace nuvlo
