// The commands a result host holds for its page until the page has acknowledged its init.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace nuvlo {

struct AgentTaskResultPendingWebCommand {
    // A newly submitted task, shown as processing.
    struct Register {
        std::string agentTaskId;
        std::vector<std::filesystem::path> referencePaths;
        bool operator==(const Register&) const = default;
    };
    struct ShowExisting {
        std::string agentTaskId;
        bool operator==(const ShowExisting&) const = default;
    };
    struct ShowScheduled {
        std::string scheduledAgentTaskId;
        bool operator==(const ShowScheduled&) const = default;
    };
    // Validation sessions only.
    struct RestoreValidationManagedHistory {
        std::string requestId;
        bool operator==(const RestoreValidationManagedHistory&) const = default;
    };
    // The root ids that have a detached window.
    struct DetachedRoots {
        std::vector<std::string> rootTaskIds;
        bool operator==(const DetachedRoots&) const = default;
    };

    std::variant<Register, ShowExisting, ShowScheduled, RestoreValidationManagedHistory, DetachedRoots> command;
    bool operator==(const AgentTaskResultPendingWebCommand&) const = default;
};

} // namespace nuvlo
