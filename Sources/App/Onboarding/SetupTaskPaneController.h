// The setup assistant's task pane beside its window. The setup assistant has no pages yet, so the
// pane is never shown: each request is kept and reported as not shown.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nuvlo {

class SetupTaskPaneController {
public:
    struct Request {
        std::string agentTaskId;
        std::vector<std::filesystem::path> referencePaths;
        bool operator==(const Request&) const = default;
    };

    // Whether the pane was shown with the task.
    bool show(std::string agentTaskId, std::vector<std::filesystem::path> referencePaths)
    {
        requests.push_back({std::move(agentTaskId), std::move(referencePaths)});
        return false;
    }

    std::vector<Request> requests;
};

} // namespace nuvlo
