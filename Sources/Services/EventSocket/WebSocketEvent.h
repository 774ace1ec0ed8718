// What the event socket publishes to its subscribers: one case per kind of event, with the whole
// received message, a text, a connection flag or nothing as its payload.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/json/object.hpp>

namespace nuvlo {

struct WebSocketEvent {
    enum class Kind {
        transcriptionProgress,
        transcriptionCompleted,
        transcriptionFailed,
        connectionStateChanged,
        conversationEvent,
        flowContextTranscriptionCompleted,
        agentTaskProgress,
        agentTaskResult,
        agentTaskWordDetected,
        agentTaskSilenceProgress,
        agentTaskCaptureComplete,
        workflowPlanReady,
        stepProgressUpdate,
        dynamicStepAdded,
        dynamicStepUpdated,
        agentProgressUpdate,
        collaborativeCheckpointRequest,
        checkpointWaiting,
        checkpointResumed,
        sessionContextInfo,
        executionApprovalRequest,
        transcriptionStarted,
        modelReady,
        transcriptionCanceled,
        agentTaskStarted,
    };

    using Payload = std::variant<std::monostate, boost::json::object, std::string, bool>;

    Kind kind = Kind::transcriptionStarted;
    Payload payload;

    // A case whose payload is a message object; throws std::invalid_argument for any other case.
    static WebSocketEvent withMessage(Kind kind, boost::json::object message);
    static WebSocketEvent transcriptionCompleted(std::string text);
    static WebSocketEvent transcriptionFailed(std::string error);
    static WebSocketEvent connectionStateChanged(bool connected);
    // A case without payload; throws std::invalid_argument for a case that has one.
    static WebSocketEvent bare(Kind kind);

    static bool carriesMessage(Kind kind);

    const boost::json::object* message() const { return std::get_if<boost::json::object>(&payload); }
    const std::string* text() const { return std::get_if<std::string>(&payload); }
    std::optional<bool> connected() const;

    bool operator==(const WebSocketEvent&) const = default;
};

std::string_view toString(WebSocketEvent::Kind kind);

} // namespace nuvlo
