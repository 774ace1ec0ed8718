#include "Simulation/SocketFrames.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "Simulation/SimulatedClient.h"

namespace nuvlo::simulation {

namespace {

// One frame: its kind and its payload, in which "@n@" stands for one of three ids (so a task's,
// a conversation's or a meeting's later frames meet its earlier ones), "@app@" for a meeting
// application, "@ends@" for a time half a minute ahead in seconds since 1970, and "@key@" and
// "@refresh@" for planted secrets.
struct Frame {
    const char* field;
    const char* kind;
    const char* payload;
};

const std::vector<Frame>& frames()
{
    static const std::vector<Frame> table{
        // The conversation's stream.
        {"event_type", "conversation_token", R"({"conversation_id":"conversation-@n@","token":"Hel","message_id":"m-@n@"})"},
        {"event_type", "conversation_message",
         R"({"conversation_id":"conversation-@n@","message_id":"m-@n@","role":"assistant","content":"Hello there"})"},
        {"event_type", "conversation_error", R"({"conversation_id":"conversation-@n@","error":"the model failed"})"},
        {"event_type", "conversation_toggled", R"({"conversation_id":"conversation-@n@","enabled":true})"},
        {"event_type", "history_chat_event",
         R"({"conversation_id":"conversation-@n@","event":{"type":"message","role":"user","content":"hi"}})"},
        {"event_type", "conversation_agent_status", R"({"conversation_id":"conversation-@n@","status":"thinking"})"},
        // An agent task from its capture through its stream and result.
        {"event_type", "agent_task_capture_started", R"({"agent_task_id":"task-@n@"})"},
        {"event_type", "agent_task_word_detected", R"({"agent_task_id":"task-@n@","word":"open"})"},
        {"event_type", "agent_task_silence_progress", R"({"agent_task_id":"task-@n@","progress":0.5})"},
        {"event_type", "agent_task_capture_complete", R"({"agent_task_id":"task-@n@","transcript":"open my notes"})"},
        {"event_type", "agent_task_progress",
         R"({"agent_task_id":"task-@n@","operation":"agent_task","stage":"planning","message":"Planning"})"},
        {"event_type", "agent_task_streaming",
         R"({"agent_task_id":"task-@n@","operation":"agent_task","token":"Done","partial_result":"Done","stage":"generating"})"},
        {"event_type", "agent_task_streaming_complete",
         R"({"agent_task_id":"task-@n@","operation":"agent_task","final_result":"Done."})"},
        {"event_type", "agent_task_result",
         R"({"agent_task_id":"task-@n@","root_task_id":"task-@n@","operation":"agent_task","success":true,"result":"Done.","message":"Done."})"},
        {"event_type", "agent_task_step_detail", R"({"agent_task_id":"task-@n@","step_id":"s-@n@","detail":"looked"})"},
        {"event_type", "workflow_plan_ready", R"({"agent_task_id":"task-@n@","todo_count":3})"},
        {"event_type", "step_progress_update",
         R"({"todo_id":"todo-@n@","step_id":"s-@n@","status":"in_progress","result_summary":"half way"})"},
        {"event_type", "dynamic_step_added",
         R"({"todo_id":"todo-@n@","step_id":"s-@n@","description":"Look it up","status":"in_progress"})"},
        {"event_type", "dynamic_step_updated",
         R"({"todo_id":"todo-@n@","description":"Look it up","status":"completed","completion_message":"found"})"},
        {"event_type", "agent_progress_update", R"({"message":"Working","details":"step 2","execution_method":"dynamic_agent"})"},
        {"event_type", "collaborative_checkpoint_request",
         R"({"agent_task_id":"task-@n@","checkpoint_id":"c-@n@","question":"Go on?"})"},
        {"event_type", "checkpoint_waiting", R"({"agent_task_id":"task-@n@","checkpoint_id":"c-@n@"})"},
        {"event_type", "checkpoint_resumed", R"({"agent_task_id":"task-@n@","checkpoint_id":"c-@n@"})"},
        {"event_type", "session_context_info", R"({"agent_task_id":"task-@n@","context":{"app_name":"Notes"}})"},
        {"event_type", "execution_approval_request", R"({"approval_id":"a-@n@","command":"ls","agent_task_id":"task-@n@"})"},
        {"event_type", "capture_request",
         R"({"request_id":"cap-@n@","capture_reason":"look","capture_policy":{"excluded_bundle_ids":["com.example.secret"]}})"},
        {"event_type", "capture_request", R"({"request_id":"auto-@n@","capture_reason":"automatic activity capture"})"},
        // Scheduled runs and suggestions.
        {"event_type", "scheduled_agent_task_run_started", R"({"run_id":"run-@n@","agent_task_id":"task-@n@","title":"Digest"})"},
        {"event_type", "scheduled_agent_task_run_completed", R"({"run_id":"run-@n@","agent_task_id":"task-@n@","status":"completed"})"},
        {"event_type", "scheduled_agent_task_missed", R"({"run_id":"run-@n@","title":"Digest"})"},
        {"event_type", "ambient_suggestion_created",
         R"({"suggestion":{"suggestion_id":"sg-@n@","created_at":"2026-01-01T10:00:00Z","content_fingerprint":"f@n@",)"
         R"("app_name":"Notes","window_title":"Draft","capability":"agent_task","suggestion_type":"follow_up","title":"Try this",)"
         R"("summary":"A summary","instruction":"Summarise","context_text":"text","confidence":0.8,"outcome":"suggested",)"
         R"("auto_execute_eligible":false}})"},
        {"event_type", "ambient_suggestion_updated",
         R"({"suggestion":{"suggestion_id":"sg-@n@","created_at":"2026-01-01T10:00:00Z","content_fingerprint":"f@n@",)"
         R"("app_name":"Notes","window_title":"Draft","capability":"assistant_session","suggestion_type":"follow_up","title":"Try this",)"
         R"("summary":"A summary","instruction":"Summarise","context_text":"text","confidence":0.8,"outcome":"dismissed",)"
         R"("auto_execute_eligible":false}})"},
        {"event_type", "ambient_suggestion_status_changed", R"({"status":{"running":true,"paused":false}})"},
        // A meeting another application's audio or a calendar found, through its end.
        {"event_type", "meeting_detected",
         R"({"meeting":{"app_name":"Call @n@","bundle_id":"@app@","pid":4@n@00,"mode":"prompt","prompt_key":"audio:@app@"}})"},
        {"event_type", "meeting_detected",
         R"({"meeting":{"app_name":"Call @n@","bundle_id":"@app@","pid":4@n@00,"mode":"auto_start","prompt_key":"audio:@app@"}})"},
        {"event_type", "meeting_detected",
         R"({"meeting":{"app_name":"Call @n@","bundle_id":"@app@","mode":"auto_start","calendar_event_id":"ev-@n@",)"
         R"("calendar_title":"Stand-up @n@","calendar_attendees":["a@example.com"],"calendar_join_url":"https://example.com/j/@n@",)"
         R"("calendar_has_call_info":true}})"},
        {"event_type", "meeting_ending", R"({"bundle_id":"@app@","seconds_until_end":30,"ends_at":@ends@})"},
        {"event_type", "meeting_end_canceled", R"({"bundle_id":"@app@"})"},
        {"event_type", "meeting_ended", R"({"bundle_id":"@app@"})"},
        {"event_type", "meeting_prompt_expired", R"({"prompt_key":"audio:@app@","calendar_event_id":"ev-@n@"})"},
        {"event_type", "meeting_companion_event", R"({"meeting_id":"meeting-@n@","event":"note"})"},
        {"event_type", "meeting_companion_status", R"({"meeting_id":"meeting-@n@","status":"running"})"},
        {"event_type", "meeting_companion_chat_delta", R"({"meeting_id":"meeting-@n@","delta":"Hi"})"},
        {"event_type", "meeting_companion_proposal", R"({"meeting_id":"meeting-@n@","proposal":{"title":"Follow up"}})"},
        {"event_type", "audio_activity_probe", R"({"request_id":"probe-@n@","excluded_bundle_ids":[]})"},
        {"event_type", "meeting_calendar_probe",
         R"({"request_id":"cal-@n@","window_start":"2026-01-01T09:00:00Z","window_end":"2026-01-01T11:00:00Z"})"},
        // The client's own state and settings, as the backend pushes or asks for them.
        {"event_type", "appearance_updated", R"({"appearance_settings":{"surface_finish":"metal_backdrop","text_scale":1.1},"revision":@n@})"},
        {"event_type", "activity_capture_updated", R"({"enabled":true})"},
        {"event_type", "model_download_activity", R"({"model_id":"whisper-small","status":"downloading","progress":0.4})"},
        {"event_type", "auth_token_request", R"({"request_id":"auth-@n@"})"},
        {"event_type", "native_command", R"({"request_id":"cmd-@n@","verb":"open_settings","params":{"tab":"meetings"}})"},
        {"event_type", "native_command", R"({"request_id":"cmd-@n@","verb":"open_task","params":{"task_id":"task-@n@"}})"},
        {"type", "operation_state_query", R"({"request_id":"op-@n@"})"},
        {"type", "widget_state_query", R"({"request_id":"widget-@n@"})"},
        {"type", "mcp_token_request", R"({"connection_id":"conn-@n@","correlation_id":"corr-@n@"})"},
        {"type", "mcp_token_store", R"({"connection_id":"conn-@n@","access_token":"@key@","refresh_token":"@refresh@"})"},
        {"type", "mcp_token_delete", R"({"connection_id":"conn-@n@"})"},
        {"type", "open_external_url", R"({"url":"https://example.com/docs/@n@"})"},
        {"type", "provider_keys_request", R"({"correlation_id":"corr-@n@"})"},
        {"type", "provider_key_store", R"({"correlation_id":"corr-@n@","name":"OPENAI_API_KEY","value":"@key@"})"},
        {"type", "provider_key_delete", R"({"correlation_id":"corr-@n@","name":"OPENAI_API_KEY"})"},
        {"type", "connection_secret_request",
         R"({"request_id":"secret-@n@","server_url":"https://mcp.example.com/@n@","friendly_name":"Example","existing_names":[]})"},
        {"type", "connection_secret_cancel", R"({"request_id":"secret-@n@"})"},
    };
    return table;
}

void replaceAll(std::string& text, std::string_view what, const std::string& with)
{
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

boost::json::object payloadOf(SimulatedClient& client, const Frame& frame, std::uint32_t argument)
{
    static const std::array<const char*, 3> apps{"us.zoom.xos", "com.microsoft.teams2", "com.apple.FaceTime"};
    const auto n = (argument >> 8) % 3;
    std::string text = frame.payload;
    replaceAll(text, "@n@", std::to_string(n));
    replaceAll(text, "@app@", apps[n]);
    const auto ends = std::chrono::duration_cast<std::chrono::seconds>(client.env.clock().wallNow().time_since_epoch()).count() + 30;
    replaceAll(text, "@ends@", std::to_string(ends));
    replaceAll(text, "@key@", SimulatedClient::plantedSecrets()[5]);
    replaceAll(text, "@refresh@", SimulatedClient::plantedSecrets()[2]);
    auto payload = boost::json::parse(text).as_object();
    payload[frame.field] = frame.kind;
    return payload;
}

// One value of the payload (at the top or one level down) replaced, or dropped.
void mutate(boost::json::object& payload, std::uint32_t argument)
{
    auto* object = &payload;
    for (auto& [key, value] : payload)
        if (value.is_object() && !value.get_object().empty() && (argument >> 12) % 2) {
            object = &value.get_object();
            break;
        }
    if (object->empty())
        return;
    auto entry = object->begin() + std::ptrdiff_t((argument >> 14) % object->size());
    switch ((argument >> 18) % 6) {
    case 0:
        entry->value() = nullptr;
        break;
    case 1:
        entry->value() = 42;
        break;
    case 2:
        entry->value() = std::string(5000, 'x');
        break;
    case 3:
        entry->value() = boost::json::array{1, "two", nullptr};
        break;
    case 4:
        entry->value() = -1e300;
        break;
    default:
        object->erase(entry);
        break;
    }
}

// Frames past a handler's reading: no JSON object, or of no kind the client routes.
const std::vector<std::string>& garbledFrames()
{
    static const std::vector<std::string> texts{
        R"({"type":)",
        R"([1,2,3])",
        R"("event_type")",
        R"({"event_type":42,"type":"operation_state_query"})",
        R"({"type":"error","message":"refresh_token=)" + SimulatedClient::plantedSecrets()[2] + R"("})",
    };
    return texts;
}

// An automatic capture asked while the screen is locked, which the gate must refuse.
void noteCaptureWhileLocked(SimulatedClient& client, const boost::json::object& payload)
{
    const auto* reason = payload.if_contains("capture_reason");
    const auto* id = payload.if_contains("request_id");
    if (!id || !id->is_string())
        return;
    auto& changes = client.changes;
    const std::string named(id->get_string());
    // A request of another reason under the same id is not gated: the answers that follow are its own.
    if (!reason || *reason != "automatic activity capture") {
        changes.capturesWhileLocked.erase(named);
        return;
    }
    const bool first = changes.capturesAsked.insert(named).second;
    if (client.platform->sessionState->isScreenLocked() && (first || changes.capturesWhileLocked.contains(named)))
        changes.capturesWhileLocked.insert_or_assign(named, client.backend->requests().size());
    else
        changes.capturesWhileLocked.erase(named);
}

} // namespace

std::vector<SocketKind> socketKindsSent()
{
    std::vector<SocketKind> kinds;
    for (const auto& frame : frames()) {
        kinds.push_back({frame.field, frame.kind});
        const std::string_view payload = frame.payload;
        constexpr std::string_view verb = R"("verb":")";
        if (const auto at = payload.find(verb); at != std::string_view::npos)
            kinds.push_back({"verb", std::string(payload.substr(at + verb.size(), payload.find('"', at + verb.size()) - at - verb.size()))});
    }
    std::ranges::sort(kinds);
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

std::string socketFrame(SimulatedClient& client, std::uint32_t argument, bool mutated)
{
    std::string text;
    if (mutated && argument % 4 == 0) {
        text = garbledFrames()[(argument >> 2) % garbledFrames().size()];
    } else {
        const auto& frame = frames()[argument % frames().size()];
        auto payload = payloadOf(client, frame, argument);
        if (mutated)
            mutate(payload, argument);
        text = boost::json::serialize(payload);
        noteCaptureWhileLocked(client, payload);
    }
    client.backend->sendToSockets({false, text});
    // The socket's frames reach the client on the network thread, then its main thread.
    client.advance(std::chrono::milliseconds(50));
    return "every socket gets " + text.substr(0, 100);
}

boost::json::object socketPayload(SimulatedClient& client, std::string_view kind, std::size_t variant, std::uint32_t argument)
{
    for (const auto& frame : frames())
        if (frame.kind == kind && variant-- == 0)
            return payloadOf(client, frame, argument);
    throw std::logic_error("no such socket frame: " + std::string(kind));
}

std::string sendSocketFrame(SimulatedClient& client, const boost::json::object& payload)
{
    const auto text = boost::json::serialize(payload);
    client.backend->sendToSockets({false, text});
    client.advance(std::chrono::milliseconds(50));
    return "every socket gets " + text.substr(0, 100);
}

} // namespace nuvlo::simulation
