// The editable part of a provider profile: the body of a creation and the source of an update.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct ProviderProfileConfigurationRequest {
    std::string displayName{};
    // The command line, one argument each.
    std::vector<std::string> launchArgv{};
    // Names of the environment variables that may pass through to the process.
    std::vector<std::string> environmentAllowlist{};
    std::optional<std::string> authenticationMethodId{};
    std::optional<std::string> description{};
    std::vector<std::string> routingHints{};

    static constexpr auto fields()
    {
        using T = ProviderProfileConfigurationRequest;
        return json::fields(json::required("display_name", &T::displayName),
                            json::required("launch_argv", &T::launchArgv),
                            json::required("environment_allowlist", &T::environmentAllowlist),
                            json::optional("authentication_method_id", &T::authenticationMethodId),
                            json::optional("description", &T::description),
                            json::required("routing_hints", &T::routingHints));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::ProviderProfileConfigurationRequest>
    : nuvlo::json::FieldHash<nuvlo::ProviderProfileConfigurationRequest> {};
