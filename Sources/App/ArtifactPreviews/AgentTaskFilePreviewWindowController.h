// The standalone file-preview window's controller, as far as the result pages open it: each
// request is kept, and no window is shown yet.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nuvlo {

class AgentTaskFilePreviewWindowController {
public:
    struct Request {
        std::string path;
        std::optional<std::string> agentTaskId;
        std::optional<std::string> rootTaskId;
        bool operator==(const Request&) const = default;
    };

    static AgentTaskFilePreviewWindowController& shared()
    {
        static AgentTaskFilePreviewWindowController controller;
        return controller;
    }

    // Opens, or brings forward, the window of `path`.
    void open(std::string path, std::optional<std::string> agentTaskId, std::optional<std::string> rootTaskId)
    {
        requests.push_back({std::move(path), std::move(agentTaskId), std::move(rootTaskId)});
    }

    std::vector<Request> requests;
};

} // namespace nuvlo
