// One memory document, identified by its file name.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MemoryDocumentDTO {
    std::string fileName;
    std::string content;
    std::int64_t sizeBytes = 0;
    std::optional<std::int64_t> capBytes;
    std::optional<std::string> updatedAt;

    static constexpr auto fields()
    {
        using T = MemoryDocumentDTO;
        return json::fields(json::required("fileName", &T::fileName), json::required("content", &T::content),
                            json::required("sizeBytes", &T::sizeBytes), json::optional("capBytes", &T::capBytes),
                            json::optional("updatedAt", &T::updatedAt));
    }
};

} // namespace nuvlo
