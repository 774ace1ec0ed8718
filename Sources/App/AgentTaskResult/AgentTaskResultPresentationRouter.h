// Routes a task to the result surface that should show it: the board's embedded host while the
// board is the visible surface, otherwise the floating widget. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Geometry.h"

namespace nuvlo {

class SetupTaskPaneController;

struct AgentTaskResultPresentationRouter {
    struct Request {
        std::string agentTaskId;
        std::optional<platform::Rect> anchorFrame;
        bool operator==(const Request&) const = default;
    };
    using Presenter = std::function<void(const Request&)>;

    // A task the setup assistant started: its pane, else the board's host, else the widget; false
    // only when the widget took it.
    static bool installNewAgentFromSetup(const std::string& agentTaskId, std::optional<std::string> initialAgentTask,
                                         SetupTaskPaneController* paneController);
    // Never fails.
    static void showExistingAgentTask(std::string agentTaskId, std::optional<platform::Rect> anchorFrame = std::nullopt);
    // A presenter, while one is installed, takes the existing-task requests instead; an empty one
    // gives them back to the surfaces.
    static void installPresenter(Presenter presenter);
};

} // namespace nuvlo
