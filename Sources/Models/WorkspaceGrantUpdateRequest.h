// The body that changes a workspace grant, under the grant's own revision. The folder stays.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct WorkspaceGrantUpdateRequest {
    std::int64_t expectedRevision = 0;
    std::string workspaceLabel{};
    std::optional<std::string> description{};
    std::vector<std::string> routingHints{};

    static constexpr auto fields()
    {
        using T = WorkspaceGrantUpdateRequest;
        return json::fields(json::required("expected_revision", &T::expectedRevision),
                            json::required("workspace_label", &T::workspaceLabel),
                            json::optional("description", &T::description),
                            json::required("routing_hints", &T::routingHints));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::WorkspaceGrantUpdateRequest> : nuvlo::json::FieldHash<nuvlo::WorkspaceGrantUpdateRequest> {};
