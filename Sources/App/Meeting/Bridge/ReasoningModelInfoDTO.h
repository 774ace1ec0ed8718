// One model offered for a meeting's analysis.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct ReasoningModelInfoDTO {
    std::string id;
    std::string name;
    std::string displayName;
    std::string provider;
    bool isApiModel = false;
    // "local", "api" or "custom".
    std::string category;

    bool operator==(const ReasoningModelInfoDTO&) const = default;

    static constexpr auto fields()
    {
        using T = ReasoningModelInfoDTO;
        return json::fields(json::required("id", &T::id), json::required("name", &T::name),
                            json::required("displayName", &T::displayName), json::required("provider", &T::provider),
                            json::required("isApiModel", &T::isApiModel), json::required("category", &T::category));
    }
};

} // namespace nuvlo::meeting
