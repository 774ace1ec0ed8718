// The new text of a whitelist entry; every field is sent.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct UpdateWhitelistRequest {
    std::string pattern;
    std::string patternType;
    std::string description;

    static constexpr auto fields()
    {
        using T = UpdateWhitelistRequest;
        return json::fields(json::required("pattern", &T::pattern), json::required("pattern_type", &T::patternType),
                            json::required("description", &T::description));
    }
};

} // namespace nuvlo
