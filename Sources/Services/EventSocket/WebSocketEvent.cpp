#include "Services/EventSocket/WebSocketEvent.h"

#include <array>
#include <stdexcept>

namespace nuvlo {

namespace {

using Kind = WebSocketEvent::Kind;

constexpr std::array<std::string_view, 25> kindNames = {
    "transcriptionProgress",
    "transcriptionCompleted",
    "transcriptionFailed",
    "connectionStateChanged",
    "conversationEvent",
    "flowContextTranscriptionCompleted",
    "agentTaskProgress",
    "agentTaskResult",
    "agentTaskWordDetected",
    "agentTaskSilenceProgress",
    "agentTaskCaptureComplete",
    "workflowPlanReady",
    "stepProgressUpdate",
    "dynamicStepAdded",
    "dynamicStepUpdated",
    "agentProgressUpdate",
    "collaborativeCheckpointRequest",
    "checkpointWaiting",
    "checkpointResumed",
    "sessionContextInfo",
    "executionApprovalRequest",
    "transcriptionStarted",
    "modelReady",
    "transcriptionCanceled",
    "agentTaskStarted",
};

bool isBare(Kind kind)
{
    return kind == Kind::transcriptionStarted || kind == Kind::modelReady || kind == Kind::transcriptionCanceled
        || kind == Kind::agentTaskStarted;
}

} // namespace

bool WebSocketEvent::carriesMessage(Kind kind)
{
    return !isBare(kind) && kind != Kind::transcriptionCompleted && kind != Kind::transcriptionFailed
        && kind != Kind::connectionStateChanged;
}

WebSocketEvent WebSocketEvent::withMessage(Kind kind, boost::json::object message)
{
    if (!carriesMessage(kind))
        throw std::invalid_argument("the event " + std::string(toString(kind)) + " carries no message");
    return {kind, std::move(message)};
}

WebSocketEvent WebSocketEvent::transcriptionCompleted(std::string text)
{
    return {Kind::transcriptionCompleted, std::move(text)};
}

WebSocketEvent WebSocketEvent::transcriptionFailed(std::string error)
{
    return {Kind::transcriptionFailed, std::move(error)};
}

WebSocketEvent WebSocketEvent::connectionStateChanged(bool connected)
{
    return {Kind::connectionStateChanged, connected};
}

WebSocketEvent WebSocketEvent::bare(Kind kind)
{
    if (!isBare(kind))
        throw std::invalid_argument("the event " + std::string(toString(kind)) + " carries a payload");
    return {kind, std::monostate{}};
}

std::optional<bool> WebSocketEvent::connected() const
{
    if (const auto* flag = std::get_if<bool>(&payload))
        return *flag;
    return std::nullopt;
}

std::string_view toString(WebSocketEvent::Kind kind)
{
    return kindNames.at(static_cast<std::size_t>(kind));
}

} // namespace nuvlo
