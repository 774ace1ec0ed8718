// A memory entry the backend proposes, identified by its id.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MemoryProposalDTO {
    std::string id;
    std::string targetFileName;
    std::string entry;
    std::optional<std::string> why;
    std::optional<std::string> confidence;
    std::string source;
    std::string createdAt;
    std::string status;

    static constexpr auto fields()
    {
        using T = MemoryProposalDTO;
        return json::fields(json::required("id", &T::id), json::required("targetFileName", &T::targetFileName),
                            json::required("entry", &T::entry), json::optional("why", &T::why),
                            json::optional("confidence", &T::confidence), json::required("source", &T::source),
                            json::required("createdAt", &T::createdAt), json::required("status", &T::status));
    }
};

} // namespace nuvlo
