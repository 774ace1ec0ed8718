// A tool server the backend suggests adding; identified by `id`.
#pragma once

#include <functional>
#include <string>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct MCPStarterServer {
    std::string id;
    std::string friendlyName;
    std::string serverUrl;
    std::string description;

    static constexpr auto fields()
    {
        using T = MCPStarterServer;
        return json::fields(json::required("id", &T::id), json::required("friendly_name", &T::friendlyName),
                            json::required("server_url", &T::serverUrl), json::required("description", &T::description));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::MCPStarterServer> : nuvlo::json::FieldHash<nuvlo::MCPStarterServer> {};
