#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"

namespace nuvlo {

AgentTaskResultPresentationCoordinator& AgentTaskResultPresentationCoordinator::shared()
{
    static AgentTaskResultPresentationCoordinator coordinator;
    return coordinator;
}

std::optional<AgentTaskResultPresentationCoordinator::FocusedRowState>
AgentTaskResultPresentationCoordinator::authoritativeFocusedRowState() const
{
    if (isStandaloneVisible && standaloneFocusedRowState)
        return standaloneFocusedRowState;
    if (isBoardVisible)
        return boardFocusedRowState;
    return std::nullopt;
}

void AgentTaskResultPresentationCoordinator::notifyObservers() const
{
    // A copy: an observer may add or remove observers.
    const auto current = observers;
    for (const auto& [id, observer] : current)
        if (observer)
            observer();
}

std::shared_ptr<AgentTaskResultEmbeddedHost> AgentTaskResultPresentationCoordinator::boardTarget() const
{
    return !isStandaloneVisible && isBoardVisible ? activeEmbeddedHost.lock() : nullptr;
}

} // namespace nuvlo
