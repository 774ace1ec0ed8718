// A whole provider profile: the catalogue row's fields, in its order, then how it is launched.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/ProviderProfileSummary.h"
#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct ProviderProfileConfiguration : ProviderProfileSummary {
    std::vector<std::string> launchArgv;
    std::vector<std::string> environmentAllowlist;
    std::optional<std::string> authenticationMethodId;

    static constexpr auto fields()
    {
        using T = ProviderProfileConfiguration;
        return json::join(ProviderProfileSummary::fields(),
                              json::fields(json::required("launch_argv", &T::launchArgv),
                                           json::required("environment_allowlist", &T::environmentAllowlist),
                                           json::optional("authentication_method_id", &T::authenticationMethodId)));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::ProviderProfileConfiguration> : nuvlo::json::FieldHash<nuvlo::ProviderProfileConfiguration> {};
