// One row of the provider-profile catalogue; identified by `id`. Statuses are the backend's words,
// time stamps its text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/ProviderProfileWorkspaceGrantSummary.h"
#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct ProviderProfileSummary {
    std::string id;
    std::string displayName;
    std::string status;
    std::string capabilityState;
    std::optional<std::string> description;
    std::vector<std::string> routingHints;
    // Sent with the next change of the profile.
    std::int64_t revision = 0;
    bool hasObservedCapabilities = false;
    std::vector<ProviderProfileWorkspaceGrantSummary> activeWorkspaceGrants;
    bool isStructurallyValid = false;
    std::optional<std::string> validationError;
    std::string createdAt;
    std::string updatedAt;

    static constexpr auto fields()
    {
        using T = ProviderProfileSummary;
        return json::fields(
            json::required("id", &T::id), json::required("display_name", &T::displayName),
            json::required("status", &T::status), json::required("capability_state", &T::capabilityState),
            json::optional("description", &T::description), json::required("routing_hints", &T::routingHints),
            json::required("revision", &T::revision),
            json::required("has_observed_capabilities", &T::hasObservedCapabilities),
            json::required("active_workspace_grants", &T::activeWorkspaceGrants),
            json::required("is_structurally_valid", &T::isStructurallyValid),
            json::optional("validation_error", &T::validationError), json::required("created_at", &T::createdAt),
            json::required("updated_at", &T::updatedAt));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::ProviderProfileSummary> : nuvlo::json::FieldHash<nuvlo::ProviderProfileSummary> {};
