// One source's memory-card counts.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DerozuSourceStat {
    std::string kind;
    std::int64_t collected = 0;
    std::int64_t awaitingCollection = 0;

    static constexpr auto fields()
    {
        using T = DerozuSourceStat;
        return json::fields(json::required("kind", &T::kind), json::required("collected", &T::collected),
                            json::required("awaiting_collection", &T::awaitingCollection));
    }
};

} // namespace nuvlo
