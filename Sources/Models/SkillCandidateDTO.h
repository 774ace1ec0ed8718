// A skill the backend proposes from the user's agent tasks, identified by its id.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct SkillCandidateDTO {
    std::string id;
    std::string title;
    std::string whenToUse;
    std::vector<std::string> triggers;
    std::string procedureMarkdown;
    std::string expectedResult;
    std::vector<std::string> sourceTaskIds;
    std::string source;
    std::string createdAt;
    std::string status;
    std::int64_t observationCount = 0;

    static constexpr auto fields()
    {
        using T = SkillCandidateDTO;
        return json::fields(json::required("id", &T::id), json::required("title", &T::title),
                            json::required("whenToUse", &T::whenToUse), json::required("triggers", &T::triggers),
                            json::required("procedureMarkdown", &T::procedureMarkdown),
                            json::required("expectedResult", &T::expectedResult),
                            json::required("sourceTaskIds", &T::sourceTaskIds), json::required("source", &T::source),
                            json::required("createdAt", &T::createdAt), json::required("status", &T::status),
                            json::required("observationCount", &T::observationCount));
    }
};

} // namespace nuvlo
