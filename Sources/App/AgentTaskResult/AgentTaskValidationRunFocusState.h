// The run a validation session's result page shows in focus, as the page reports it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

namespace nuvlo {

struct AgentTaskValidationRunFocusState {
    std::string requestId;
    std::string rootTaskId;
    std::string runId;
    std::string requestText;
    std::string resultText;
    std::vector<std::string> documentPaths;
    std::vector<std::string> artifactIds;
    std::optional<std::string> previewArtifactId;
    bool isOverviewOpen = false;
    bool operator==(const AgentTaskValidationRunFocusState&) const = default;

    // None when any field breaks its rule; "previewArtifactId" must be present, null for none.
    static std::optional<AgentTaskValidationRunFocusState> fromBridgePayload(const boost::json::object& body);
    // The fields under their own names; "previewArtifactId" only when there is one.
    boost::json::object jsonObject() const;
};

} // namespace nuvlo
