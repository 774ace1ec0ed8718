// One tool of a tool connection with its call policy; identified by `name` within the connection.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct MCPConnectionTool {
    std::string name;
    std::optional<std::string> description;
    bool isReadOnlyHint = false;
    // The backend's token, passed through unchanged.
    std::string policy;

    static constexpr auto fields()
    {
        using T = MCPConnectionTool;
        return json::fields(json::required("name", &T::name), json::optional("description", &T::description),
                            json::required("is_read_only_hint", &T::isReadOnlyHint), json::required("policy", &T::policy));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::MCPConnectionTool> : nuvlo::json::FieldHash<nuvlo::MCPConnectionTool> {};
