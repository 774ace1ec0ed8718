// The pending skill candidates.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <vector>

#include "Models/SkillCandidateDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct SkillCandidateListDTO {
    std::vector<SkillCandidateDTO> candidates;

    static constexpr auto fields()
    {
        using T = SkillCandidateListDTO;
        return json::fields(json::required("candidates", &T::candidates));
    }
};

} // namespace nuvlo
