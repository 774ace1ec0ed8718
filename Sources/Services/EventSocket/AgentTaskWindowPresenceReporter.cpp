#include "Services/EventSocket/AgentTaskWindowPresenceReporter.h"

#include "Platform/JSON/JSONWriter.h"
#include "Services/EventSocket/WebSocketService.h"

namespace nuvlo {

AgentTaskWindowPresenceReporter::AgentTaskWindowPresenceReporter(WebSocketService& service)
    : service_(service)
    , cancellable_(service.eventSubject.subscribe([this](const WebSocketEvent& event) {
        if (event.connected() == true)
            announceAllOpenWindows();
    }))
{
}

AgentTaskWindowPresenceReporter& AgentTaskWindowPresenceReporter::shared()
{
    static auto* const reporter = new AgentTaskWindowPresenceReporter(WebSocketService::shared());
    return *reporter;
}

void AgentTaskWindowPresenceReporter::windowOpened(const std::string& windowId, const std::string& agentTaskId)
{
    openWindows_[windowId] = agentTaskId;
    send(windowId, agentTaskId, true);
}

void AgentTaskWindowPresenceReporter::windowClosed(const std::string& windowId)
{
    if (openWindows_.erase(windowId))
        send(windowId, "", false);
}

void AgentTaskWindowPresenceReporter::send(const std::string& windowId, const std::string& agentTaskId, bool present)
{
    if (!service_.isConnected.get())
        return;
    service_.sendMessage(json::write(boost::json::object{{"agent_task_action", "window_presence"},
                                                         {"window_id", windowId},
                                                         {"agent_task_id", agentTaskId},
                                                         {"present", present}}));
}

void AgentTaskWindowPresenceReporter::announceAllOpenWindows()
{
    for (const auto& [windowId, agentTaskId] : openWindows_)
        send(windowId, agentTaskId, true);
}

} // namespace nuvlo
