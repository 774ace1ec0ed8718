// The outcome of a manual memory-intelligence run; its errors are reported, not raised.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MemoryRunNowDTO {
    std::int64_t memoryProposalsAdded = 0;
    std::int64_t skillCandidatesAdded = 0;
    std::vector<std::string> errors;

    static constexpr auto fields()
    {
        using T = MemoryRunNowDTO;
        return json::fields(json::required("memoryProposalsAdded", &T::memoryProposalsAdded),
                            json::required("skillCandidatesAdded", &T::skillCandidatesAdded),
                            json::required("errors", &T::errors));
    }
};

} // namespace nuvlo
