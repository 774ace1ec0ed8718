// Shows an existing agent task on the visible result surface: the surface that can open a task
// by id installs its presenter, which takes each request as it comes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Geometry.h"

namespace nuvlo {

struct AgentTaskResultPresentationRouter {
    struct Request {
        std::string agentTaskId;
        std::optional<platform::Rect> anchorFrame;
        bool operator==(const Request&) const = default;
    };
    using Presenter = std::function<void(const Request&)>;

    // Never fails; without a presenter the request goes nowhere.
    static void showExistingAgentTask(std::string agentTaskId, std::optional<platform::Rect> anchorFrame = std::nullopt);
    // Replaces the presenter; an empty one takes the requests out again.
    static void installPresenter(Presenter presenter);
};

} // namespace nuvlo
