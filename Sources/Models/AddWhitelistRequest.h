// A new whitelist entry; every field is sent.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AddWhitelistRequest {
    std::string pattern;
    std::string patternType;
    std::string description;
    std::string riskLevel;

    static constexpr auto fields()
    {
        using T = AddWhitelistRequest;
        return json::fields(json::required("pattern", &T::pattern), json::required("pattern_type", &T::patternType),
                            json::required("description", &T::description), json::required("risk_level", &T::riskLevel));
    }
};

} // namespace nuvlo
