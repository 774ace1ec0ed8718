// The command whitelist.
#pragma once

#include <cstdint>
#include <vector>

#include "Models/WhitelistPattern.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct WhitelistResponse {
    std::vector<WhitelistPattern> patterns;
    std::int64_t totalCount = 0;

    static constexpr auto fields()
    {
        using T = WhitelistResponse;
        return json::fields(json::required("patterns", &T::patterns), json::required("total_count", &T::totalCount));
    }
};

} // namespace nuvlo
