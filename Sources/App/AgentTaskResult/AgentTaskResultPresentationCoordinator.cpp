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

} // namespace nuvlo
