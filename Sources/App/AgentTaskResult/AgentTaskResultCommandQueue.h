// A result host's way to its page: commands go at once once the page has acknowledged its init,
// and wait in order before, each one restarting the handshake; on acknowledgement the queue is
// sent, then the current detached roots. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/AgentTaskResult/AgentTaskResultPendingWebCommand.h"

namespace nuvlo {

class AgentTaskResultWebView;

class AgentTaskResultCommandQueue {
public:
    using Command = AgentTaskResultPendingWebCommand;

    // A new page: not ready, nothing queued.
    void setWebView(std::shared_ptr<AgentTaskResultWebView> webView);
    const std::shared_ptr<AgentTaskResultWebView>& webView() const { return webView_; }
    bool isWebViewReady() const { return isReady_; }
    const std::vector<Command>& pending() const { return pending_; }

    void dispatchOrQueue(Command command);
    // The page acknowledged its init.
    void handleWebViewReady(const std::vector<std::string>& detachedRoots);
    // No page any more.
    void reset();

    static void send(AgentTaskResultWebView& webView, const Command& command);

private:
    std::shared_ptr<AgentTaskResultWebView> webView_;
    bool isReady_ = false;
    std::vector<Command> pending_;
};

} // namespace nuvlo
