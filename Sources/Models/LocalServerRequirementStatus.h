// One program or tool a local tool server needs, as the backend reports it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct LocalServerRequirementStatus {
    std::string name;
    std::string reason;
    std::string forMethod;
    std::optional<std::string> installCommand;

    static constexpr auto fields()
    {
        using T = LocalServerRequirementStatus;
        return json::fields(json::required("name", &T::name), json::required("reason", &T::reason),
                            json::required("for_method", &T::forMethod),
                            json::optional("install_command", &T::installCommand));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::LocalServerRequirementStatus> : nuvlo::json::FieldHash<nuvlo::LocalServerRequirementStatus> {};
