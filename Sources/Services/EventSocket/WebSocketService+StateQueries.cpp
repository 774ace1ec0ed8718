// The backend's questions about the application's state, answered on the socket.
#include <algorithm>

#include "Platform/JSON/JSONWriter.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/Auth/AuthService.h"
#include "Services/EventSocket/EventSocketWindows.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/Installed.h"

namespace nuvlo {

namespace {

std::optional<std::string> requestIdOf(const boost::json::object& message)
{
    if (const auto* id = message.if_contains("request_id"); id && id->is_string())
        return std::string(id->get_string());
    return std::nullopt;
}

double secondsSince1970()
{
    const std::chrono::duration<double> since = runtime::Runtime::current().clock().wallNow().time_since_epoch();
    return since.count();
}

} // namespace

void WebSocketService::handleAuthTokenRequest(const boost::json::object& message)
{
    const auto requestId = requestIdOf(message);
    if (!requestId)
        return;
    const auto credentials = accountSession_ ? accountSession_().credentialStore().load() : std::nullopt;
    boost::json::object reply{{"type", "auth_token_response"}, {"request_id", *requestId}};
    reply["access_token"] = credentials ? boost::json::value(credentials->accessToken) : boost::json::value(nullptr);
    sendMessage(json::write(reply));
}

void WebSocketService::handleOperationStateQuery(const boost::json::object& message)
{
    const auto requestId = requestIdOf(message);
    if (!requestId)
        return;
    sendMessage(json::write(boost::json::object{{"type", "operation_state_response"},
                                                {"request_id", *requestId},
                                                {"can_accept_agent_task", checkCanAcceptAgentTask()},
                                                {"timestamp", secondsSince1970()}}));
}

void WebSocketService::handleWidgetStateQuery(const boost::json::object& message)
{
    const auto requestId = requestIdOf(message);
    if (!requestId)
        return;
    const auto state = getWidgetState();
    boost::json::object reply{{"type", "widget_state_response"},
                              {"request_id", *requestId},
                              {"can_accept_agent_task", state.canAcceptAgentTask},
                              {"is_processing", state.isProcessing},
                              {"has_completed_result", state.hasCompletedResult},
                              {"timestamp", secondsSince1970()}};
    if (state.rootTaskId)
        reply["root_task_id"] = *state.rootTaskId;
    sendMessage(json::write(reply));
}

bool WebSocketService::checkCanAcceptAgentTask()
{
    const auto& owners = AudioCaptureService::activeRecordingOwnersByInstance();
    if (std::any_of(owners.begin(), owners.end(),
                    [](const auto& entry) { return entry.second != AudioCaptureService::agentTaskOwner; }))
        return false;
    return !Installed<EventSocketWindows>::get()->windowRecords();
}

WebSocketService::WidgetState WebSocketService::getWidgetState()
{
    WidgetState state;
    state.canAcceptAgentTask = checkCanAcceptAgentTask();
    const auto row = Installed<EventSocketWindows>::get()->visibleFocusedRow();
    if (!row || !row->agentTaskId || row->agentTaskId->empty())
        return state;
    state.isProcessing = row->isProcessing;
    if (row->hasResult && !row->isProcessing && row->supportsFollowUp) {
        state.hasCompletedResult = true;
        state.rootTaskId = row->agentTaskId;
    }
    return state;
}

} // namespace nuvlo
