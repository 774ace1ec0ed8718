// A new call policy for one tool of a connection.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MCPToolPolicyUpdate {
    std::string toolName;
    std::string policy;

    static constexpr auto fields()
    {
        return json::fields(json::required("tool_name", &MCPToolPolicyUpdate::toolName),
                            json::required("policy", &MCPToolPolicyUpdate::policy));
    }
};

} // namespace nuvlo
