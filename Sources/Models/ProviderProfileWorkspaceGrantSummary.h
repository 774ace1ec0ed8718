// One folder a provider profile may work in; identified by `id`, with a revision of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct ProviderProfileWorkspaceGrantSummary {
    std::string id;
    // A canonical absolute folder path.
    std::string canonicalWorkspaceRoot;
    // The backend's word, passed through.
    std::string status;
    std::string workspaceLabel;
    std::optional<std::string> description;
    std::vector<std::string> routingHints;
    // Sent with the next change or revocation of this grant.
    std::int64_t revision = 0;

    static constexpr auto fields()
    {
        using T = ProviderProfileWorkspaceGrantSummary;
        return json::fields(json::required("id", &T::id),
                            json::required("canonical_workspace_root", &T::canonicalWorkspaceRoot),
                            json::required("status", &T::status), json::required("workspace_label", &T::workspaceLabel),
                            json::optional("description", &T::description),
                            json::required("routing_hints", &T::routingHints), json::required("revision", &T::revision));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::ProviderProfileWorkspaceGrantSummary>
    : nuvlo::json::FieldHash<nuvlo::ProviderProfileWorkspaceGrantSummary> {};
