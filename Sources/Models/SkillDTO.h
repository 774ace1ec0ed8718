// A saved skill, identified by its slug.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct SkillDTO {
    std::string slug;
    std::string title;
    std::string whenToUse;
    std::vector<std::string> triggers;
    std::int64_t sizeBytes = 0;
    std::int64_t capBytes = 0;
    std::optional<std::string> lastUsed;
    std::int64_t observationCount = 0;
    std::int64_t version = 0;

    static constexpr auto fields()
    {
        using T = SkillDTO;
        return json::fields(json::required("slug", &T::slug), json::required("title", &T::title),
                            json::required("whenToUse", &T::whenToUse), json::required("triggers", &T::triggers),
                            json::required("sizeBytes", &T::sizeBytes), json::required("capBytes", &T::capBytes),
                            json::optional("lastUsed", &T::lastUsed),
                            json::required("observationCount", &T::observationCount),
                            json::required("version", &T::version));
    }
};

} // namespace nuvlo
