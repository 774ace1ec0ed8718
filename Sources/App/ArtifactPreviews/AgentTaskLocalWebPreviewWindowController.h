// The local web preview windows' controller, as far as the result pages and the validation menu
// open them: it keeps the hosts it was given until each closes; no window is shown yet.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nuvlo {

struct AgentTaskLocalWebPreviewWindowHost {
    std::string mode;
    std::string targetUrl;
    std::string artifactId;
    std::string agentTaskId;
    std::optional<std::string> rootTaskId;
    std::optional<std::string> canonicalPath;
    std::optional<std::string> sessionId;
    std::optional<std::string> displayName;
    // Set by the controller: takes the host out of its list.
    std::function<void()> onClose;
    bool isShown = false;

    void show() { isShown = true; }
};

class AgentTaskLocalWebPreviewWindowController {
public:
    static AgentTaskLocalWebPreviewWindowController& shared()
    {
        static AgentTaskLocalWebPreviewWindowController controller;
        return controller;
    }

    // Keeps the host until its close action runs, and shows it.
    void openHost(std::shared_ptr<AgentTaskLocalWebPreviewWindowHost> host)
    {
        std::weak_ptr<AgentTaskLocalWebPreviewWindowHost> weak = host;
        host->onClose = [this, weak] {
            std::erase_if(hosts, [&](const auto& kept) { return kept == weak.lock(); });
        };
        hosts.push_back(host);
        host->show();
    }

    std::vector<std::shared_ptr<AgentTaskLocalWebPreviewWindowHost>> hosts;
};

} // namespace nuvlo
