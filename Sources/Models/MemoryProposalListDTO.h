// The pending memory proposals.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <vector>

#include "Models/MemoryProposalDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MemoryProposalListDTO {
    std::vector<MemoryProposalDTO> proposals;

    static constexpr auto fields()
    {
        using T = MemoryProposalListDTO;
        return json::fields(json::required("proposals", &T::proposals));
    }
};

} // namespace nuvlo
