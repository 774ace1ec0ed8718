// The detached task windows, at most one per task chain: opens, focuses and closes them, and tells
// the other result surfaces which chains are detached. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/AgentTaskResult/AgentTaskResultDetachedRootsObserver.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class DetachedAgentTaskWindowController;

class DetachedAgentTaskWindowManager {
public:
    static constexpr const char* validationRootTaskId = "validation-run-history-root";

    static DetachedAgentTaskWindowManager& shared();

    // Shows the chain's window, made beside `originatingWindow` when there is none yet.
    void open(const std::string& rootTaskId, const std::shared_ptr<platform::Window>& originatingWindow);
    // Closes the chain's window; ids without one are ignored.
    void close(const std::string& rootTaskId);
    // In a validation session, asks the fixture chain's page to focus one run.
    void focusValidationRun(const std::string& rootTaskId, const std::string& requestId, const std::string& runId);

    void addObserver(const std::shared_ptr<AgentTaskResultDetachedRootsObserver>& observer);
    void removeObserver(const AgentTaskResultDetachedRootsObserver& observer);

    std::vector<std::string> rootTaskIds() const;
    std::shared_ptr<DetachedAgentTaskWindowController> controller(const std::string& rootTaskId) const;

private:
    void broadcastDetachedRoots();

    std::map<std::string, std::shared_ptr<DetachedAgentTaskWindowController>> controllers_;
    std::map<const AgentTaskResultDetachedRootsObserver*, std::weak_ptr<AgentTaskResultDetachedRootsObserver>> observers_;
};

} // namespace nuvlo
