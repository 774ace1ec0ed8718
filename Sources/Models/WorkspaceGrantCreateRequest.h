// The body that adds a workspace grant to a provider profile.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct WorkspaceGrantCreateRequest {
    // A canonical absolute folder path; it cannot be changed later.
    std::string canonicalWorkspaceRoot{};
    std::string workspaceLabel{};
    std::optional<std::string> description{};
    std::vector<std::string> routingHints{};

    static constexpr auto fields()
    {
        using T = WorkspaceGrantCreateRequest;
        return json::fields(json::required("canonical_workspace_root", &T::canonicalWorkspaceRoot),
                            json::required("workspace_label", &T::workspaceLabel),
                            json::optional("description", &T::description),
                            json::required("routing_hints", &T::routingHints));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::WorkspaceGrantCreateRequest> : nuvlo::json::FieldHash<nuvlo::WorkspaceGrantCreateRequest> {};
