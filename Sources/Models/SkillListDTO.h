// The saved skills.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <vector>

#include "Models/SkillDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct SkillListDTO {
    std::vector<SkillDTO> skills;

    static constexpr auto fields()
    {
        using T = SkillListDTO;
        return json::fields(json::required("skills", &T::skills));
    }
};

} // namespace nuvlo
