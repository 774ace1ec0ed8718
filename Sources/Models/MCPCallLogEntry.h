// One logged call of a connection's tool; identified by `id`. Tokens and timestamps stay the backend's text.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct MCPCallLogEntry {
    std::string id;
    std::string connectionId;
    std::string serverUrl;
    std::string toolName;
    std::string resultClassification;
    std::optional<std::string> errorKind;
    std::optional<std::string> errorMessage;
    std::optional<std::string> contentPreview;
    std::string startedAt;
    std::optional<std::string> completedAt;

    static constexpr auto fields()
    {
        using T = MCPCallLogEntry;
        return json::fields(json::required("id", &T::id), json::required("connection_id", &T::connectionId),
                            json::required("server_url", &T::serverUrl), json::required("tool_name", &T::toolName),
                            json::required("result_classification", &T::resultClassification),
                            json::optional("error_kind", &T::errorKind), json::optional("error_message", &T::errorMessage),
                            json::optional("content_preview", &T::contentPreview),
                            json::required("started_at", &T::startedAt), json::optional("completed_at", &T::completedAt));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::MCPCallLogEntry> : nuvlo::json::FieldHash<nuvlo::MCPCallLogEntry> {};
