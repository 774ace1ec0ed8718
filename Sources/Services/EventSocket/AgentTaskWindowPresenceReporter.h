// Tells the backend which native windows show agent tasks: one message per change while the
// socket is connected, and every open window again each time it connects.
#pragma once

#include <map>
#include <string>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo {

class WebSocketService;

class AgentTaskWindowPresenceReporter {
public:
    explicit AgentTaskWindowPresenceReporter(WebSocketService& service);

    // The process's reporter on the shared socket, made on first use.
    static AgentTaskWindowPresenceReporter& shared();

    void windowOpened(const std::string& windowId, const std::string& agentTaskId);
    void windowClosed(const std::string& windowId);

    const std::map<std::string, std::string>& openWindows() const { return openWindows_; }

private:
    void send(const std::string& windowId, const std::string& agentTaskId, bool present);
    void announceAllOpenWindows();

    WebSocketService& service_;
    std::map<std::string, std::string> openWindows_;
    runtime::Subscription cancellable_;
};

} // namespace nuvlo
