// The memory documents.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <vector>

#include "Models/MemoryDocumentDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MemoryDocumentListDTO {
    std::vector<MemoryDocumentDTO> documents;

    static constexpr auto fields()
    {
        using T = MemoryDocumentListDTO;
        return json::fields(json::required("documents", &T::documents));
    }
};

} // namespace nuvlo
