// The receive side of the service: each text frame decoded and routed by its type.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/EventSocket/EventSocketWindows.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/EventSocket/WebSocketService_AgentTask.h"
#include "Services/EventSocket/WebSocketService_ConnectionSecret.h"
#include "Services/EventSocket/WebSocketService_Conversation.h"
#include "Services/EventSocket/WebSocketService_GenericHandlers.h"
#include "Services/EventSocket/WebSocketService_MCP.h"
#include "Services/EventSocket/WebSocketService_ProviderKeys.h"
#include "Services/EventSocket/WebSocketService_Transcription.h"
#include "Support/Installed.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

using Kind = WebSocketEvent::Kind;
using Handler = void (*)(WebSocketService&, const boost::json::object&);
using RouteTable = std::unordered_map<std::string_view, Handler>;

constexpr std::string_view scheduledRunNotification = "NuvloScheduledAgentTaskWSEvent";
constexpr std::string_view suggestionNotification = "NuvloAmbientSuggestionWSEvent";
constexpr std::string_view meetingNotification = "NuvloMeetingDetectedWSEvent";

void addAll(RouteTable& table, std::initializer_list<std::string_view> types, Handler handler)
{
    for (auto type : types)
        table.emplace(type, handler);
}

// Sends on the service's current socket task while the service exists.
std::function<void(std::string)> sendOnOpenSocketOf(WebSocketService& service)
{
    return [weak = service.weak_from_this()](std::string text) {
        if (auto socket = weak.lock())
            socket->sendOnOpenSocket(std::move(text));
    };
}

std::optional<std::string_view> stringAt(const boost::json::object& message, std::string_view key)
{
    if (const auto* value = message.if_contains(key); value && value->is_string())
        return std::string_view(value->get_string());
    return std::nullopt;
}

std::vector<std::string> kindsOf(const RouteTable& table)
{
    std::vector<std::string> kinds;
    for (const auto& [kind, handler] : table)
        kinds.emplace_back(kind);
    std::ranges::sort(kinds);
    return kinds;
}

} // namespace

void WebSocketService::handleFrame(const net::WebSocketMessage& frame)
{
    if (frame.kind != net::WebSocketMessage::Kind::text)
        return;
    auto parsed = json::tryParse(frame.data);
    if (!parsed || !parsed->is_object()) {
        DevLogger::shared().error("[WebSocket] ERROR: Failed to parse WebSocket message as JSON: "
                                      + LogRedactor::body(frame.data),
                                  logContext);
        return;
    }
    route(parsed->get_object());
}

void WebSocketService::route(const boost::json::object& message)
{
    if (auto eventType = stringAt(message, "event_type")) {
        if (!routeByEventType(*eventType, message))
            routeToCatchAll(message);
        return;
    }
    if (auto type = stringAt(message, "type"); type && routeByType(*type, message))
        return;
    routeToCatchAll(message);
}

// The route tables, built once on first use; a friend, for the handlers the service keeps to itself.
struct WebSocketServiceRoutes {
    static const RouteTable& byEventType();
    static const RouteTable& byType();
};

const RouteTable& WebSocketServiceRoutes::byEventType()
{
    static const RouteTable table = [] {
        RouteTable t;
        addAll(t,
               {"history_chat_event", "conversation_token", "conversation_message", "conversation_error",
                "conversation_toggled"},
               [](WebSocketService& s, const boost::json::object& m) { s.conversation().handleWebSocketMessage(m); });
        t.emplace("agent_task_capture_started",
                  [](WebSocketService& s, const boost::json::object& m) { s.agentTask().handleAgentTaskStarted(m); });
        t.emplace("agent_task_progress", [](WebSocketService& s, const boost::json::object& m) {
            s.publishMessageEvent(Kind::agentTaskProgress, m);
        });
        t.emplace("agent_task_result",
                  [](WebSocketService& s, const boost::json::object& m) { s.agentTask().handleAgentTaskResult(m); });
        t.emplace("agent_task_word_detected", [](WebSocketService& s, const boost::json::object& m) {
            s.publishMessageEvent(Kind::agentTaskWordDetected, m);
        });
        t.emplace("agent_task_silence_progress", [](WebSocketService& s, const boost::json::object& m) {
            s.publishMessageEvent(Kind::agentTaskSilenceProgress, m);
        });
        t.emplace("agent_task_capture_complete", [](WebSocketService& s, const boost::json::object& m) {
            s.publishMessageEvent(Kind::agentTaskCaptureComplete, m);
        });
        t.emplace("agent_task_streaming",
                  [](WebSocketService& s, const boost::json::object& m) { s.agentTask().handleAgentTaskStreaming(m); });
        t.emplace("agent_task_streaming_complete", [](WebSocketService& s, const boost::json::object& m) {
            s.agentTask().handleAgentTaskStreamingComplete(m);
        });
        addAll(t,
               {"capture_request", "workflow_plan_ready", "step_progress_update", "dynamic_step_added",
                "dynamic_step_updated", "agent_progress_update", "collaborative_checkpoint_request",
                "checkpoint_waiting", "checkpoint_resumed", "session_context_info", "execution_approval_request"},
               [](WebSocketService& s, const boost::json::object& m) { s.agentTask().handleWebSocketMessage(m); });
        addAll(t, {"scheduled_agent_task_run_started", "scheduled_agent_task_run_completed", "scheduled_agent_task_missed"},
               [](WebSocketService& s, const boost::json::object& m) { s.postNotification(scheduledRunNotification, m); });
        addAll(t, {"ambient_suggestion_created", "ambient_suggestion_updated", "ambient_suggestion_status_changed"},
               [](WebSocketService& s, const boost::json::object& m) { s.postNotification(suggestionNotification, m); });
        addAll(t,
               {"meeting_detected", "meeting_ended", "meeting_ending", "meeting_end_canceled", "meeting_prompt_expired"},
               [](WebSocketService& s, const boost::json::object& m) { s.postNotification(meetingNotification, m); });
        t.emplace("appearance_updated",
                  [](WebSocketService& s, const boost::json::object& m) { s.handleAppearanceUpdated(m); });
        t.emplace("activity_capture_updated",
                  [](WebSocketService& s, const boost::json::object&) { s.handleActivityCaptureUpdated(); });
        t.emplace("model_download_activity",
                  [](WebSocketService&, const boost::json::object&) { Installed<EventSocketWindows>::get()->modelDownloadActivity(); });
        t.emplace("auth_token_request",
                  [](WebSocketService& s, const boost::json::object& m) { s.handleAuthTokenRequest(m); });
        t.emplace("audio_activity_probe",
                  [](WebSocketService& s, const boost::json::object& m) { s.handleAudioActivityProbe(m); });
        t.emplace("meeting_calendar_probe",
                  [](WebSocketService& s, const boost::json::object& m) { s.handleMeetingCalendarProbe(m); });
        t.emplace("native_command", [](WebSocketService& s, const boost::json::object& m) { s.handleNativeCommand(m); });
        addAll(t,
               {"agent_task_step_detail", "conversation_agent_status", "meeting_companion_event",
                "meeting_companion_status", "meeting_companion_chat_delta", "meeting_companion_proposal"},
               [](WebSocketService&, const boost::json::object&) {});
        return t;
    }();
    return table;
}

const RouteTable& WebSocketServiceRoutes::byType()
{
    static const RouteTable table = [] {
        RouteTable t;
        t.emplace("operation_state_query",
                  [](WebSocketService& s, const boost::json::object& m) { s.handleOperationStateQuery(m); });
        t.emplace("widget_state_query",
                  [](WebSocketService& s, const boost::json::object& m) { s.handleWidgetStateQuery(m); });
        t.emplace("mcp_token_request", [](WebSocketService& s, const boost::json::object& m) {
            WebSocketService_MCP::handleTokenRequest(m, s);
        });
        t.emplace("mcp_token_store",
                  [](WebSocketService&, const boost::json::object& m) { WebSocketService_MCP::handleTokenStore(m); });
        t.emplace("mcp_token_delete",
                  [](WebSocketService&, const boost::json::object& m) { WebSocketService_MCP::handleTokenDelete(m); });
        t.emplace("open_external_url", [](WebSocketService&, const boost::json::object& m) {
            WebSocketService_MCP::handleOpenExternalURL(m);
        });
        t.emplace("provider_keys_request", [](WebSocketService& s, const boost::json::object& m) {
            s.providerKeys().handleKeysRequest(m, nullptr, sendOnOpenSocketOf(s));
        });
        t.emplace("provider_key_store", [](WebSocketService& s, const boost::json::object& m) {
            WebSocketService_ProviderKeys::handleKeyStore(m, nullptr, sendOnOpenSocketOf(s));
        });
        t.emplace("provider_key_delete", [](WebSocketService& s, const boost::json::object& m) {
            WebSocketService_ProviderKeys::handleKeyDelete(m, nullptr, sendOnOpenSocketOf(s));
        });
        t.emplace("connection_secret_request", [](WebSocketService& s, const boost::json::object& m) {
            WebSocketService_ConnectionSecret::handleRequest(m, sendOnOpenSocketOf(s));
        });
        t.emplace("connection_secret_cancel", [](WebSocketService&, const boost::json::object& m) {
            WebSocketService_ConnectionSecret::handleCancel(m);
        });
        return t;
    }();
    return table;
}

std::vector<std::string> WebSocketService::kindsRoutedByEventType() { return kindsOf(WebSocketServiceRoutes::byEventType()); }

std::vector<std::string> WebSocketService::kindsRoutedByType() { return kindsOf(WebSocketServiceRoutes::byType()); }

bool WebSocketService::routeByEventType(std::string_view eventType, const boost::json::object& message)
{
    const auto found = WebSocketServiceRoutes::byEventType().find(eventType);
    if (found == WebSocketServiceRoutes::byEventType().end())
        return false;
    found->second(*this, message);
    return true;
}

bool WebSocketService::routeByType(std::string_view type, const boost::json::object& message)
{
    const auto found = WebSocketServiceRoutes::byType().find(type);
    if (found == WebSocketServiceRoutes::byType().end())
        return false;
    found->second(*this, message);
    return true;
}

void WebSocketService::routeToCatchAll(const boost::json::object& message)
{
    transcription().handleWebSocketMessage(message);
    WebSocketService_GenericHandlers::handleWebSocketMessage(message);
}

void WebSocketService::publishMessageEvent(WebSocketEvent::Kind kind, const boost::json::object& message)
{
    eventSubject.send(WebSocketEvent::withMessage(kind, message));
}

void WebSocketService::postNotification(std::string_view name, const boost::json::object& message)
{
    if (platform::hasEnvironment() && platform::environment().notifications)
        platform::environment().notifications->post(std::string(name), message);
}

} // namespace nuvlo
