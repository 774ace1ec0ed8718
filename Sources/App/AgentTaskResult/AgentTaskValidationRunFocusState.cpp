#include "App/AgentTaskResult/AgentTaskValidationRunFocusState.h"

#include <algorithm>

#include "Platform/JSON/StringArrayMember.h"

namespace nuvlo {

namespace {

constexpr std::size_t focusIdentifierLimit = 160;
constexpr std::size_t focusLongTextLimit = 65536;
constexpr std::size_t focusTextListLimit = 128;

std::optional<std::string> focusText(const boost::json::object& body, const char* key, std::size_t limit)
{
    const auto* value = body.if_contains(key);
    if (!value || !value->is_string() || value->get_string().empty() || value->get_string().size() > limit)
        return std::nullopt;
    return std::string(value->get_string());
}

boost::json::array focusJSONList(const std::vector<std::string>& texts)
{
    boost::json::array array;
    for (const auto& text : texts)
        array.emplace_back(text);
    return array;
}

} // namespace

std::optional<AgentTaskValidationRunFocusState>
AgentTaskValidationRunFocusState::fromBridgePayload(const boost::json::object& body)
{
    auto requestId = focusText(body, "requestId", focusIdentifierLimit);
    auto rootTaskId = focusText(body, "rootTaskId", focusIdentifierLimit);
    auto runId = focusText(body, "runId", focusIdentifierLimit);
    auto requestText = focusText(body, "requestText", focusLongTextLimit);
    auto resultText = focusText(body, "resultText", focusLongTextLimit);
    auto documentPaths = json::stringArrayMember(body, "documentPaths", focusTextListLimit);
    auto artifactIds = json::stringArrayMember(body, "artifactIds", focusTextListLimit);
    const auto* overview = body.if_contains("isOverviewOpen");
    const auto* preview = body.if_contains("previewArtifactId");
    if (!requestId || !rootTaskId || !runId || !requestText || !resultText || !documentPaths || !artifactIds ||
        !overview || !overview->is_bool() || !preview)
        return std::nullopt;
    std::optional<std::string> previewArtifactId;
    if (!preview->is_null()) {
        previewArtifactId = focusText(body, "previewArtifactId", focusIdentifierLimit);
        if (!previewArtifactId)
            return std::nullopt;
    }
    return AgentTaskValidationRunFocusState{std::move(*requestId),   std::move(*rootTaskId),    std::move(*runId),
                                            std::move(*requestText), std::move(*resultText),    std::move(*documentPaths),
                                            std::move(*artifactIds), std::move(previewArtifactId), overview->get_bool()};
}

boost::json::object AgentTaskValidationRunFocusState::jsonObject() const
{
    boost::json::object object{{"requestId", requestId},
                               {"rootTaskId", rootTaskId},
                               {"runId", runId},
                               {"requestText", requestText},
                               {"resultText", resultText},
                               {"documentPaths", focusJSONList(documentPaths)},
                               {"artifactIds", focusJSONList(artifactIds)},
                               {"isOverviewOpen", isOverviewOpen}};
    if (previewArtifactId)
        object["previewArtifactId"] = *previewArtifactId;
    return object;
}

} // namespace nuvlo
