// One command pattern that runs without asking; identified by `id`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/WhitelistDate.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct WhitelistPattern {
    std::string id;
    std::string pattern;
    std::string patternType;
    std::string description;
    std::optional<WhitelistDate> addedDate;
    std::optional<WhitelistDate> lastUsed;
    std::int64_t useCount = 0;
    std::string riskLevel;

    bool operator==(const WhitelistPattern&) const = default;

    static constexpr auto fields()
    {
        using T = WhitelistPattern;
        return json::fields(json::required("id", &T::id), json::required("pattern", &T::pattern),
                            json::required("pattern_type", &T::patternType),
                            json::required("description", &T::description),
                            json::optional("added_date", &T::addedDate), json::optional("last_used", &T::lastUsed),
                            json::required("use_count", &T::useCount), json::required("risk_level", &T::riskLevel));
    }
};

} // namespace nuvlo
