// Which agent-task result surface is visible: the standalone widget, the board's tab, or none.
#pragma once

#include <optional>

#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"

namespace nuvlo {

class AgentTaskResultPresentationCoordinator {
public:
    using FocusedRowState = AgentTaskResultWidgetController::FocusedRowState;

    static AgentTaskResultPresentationCoordinator& shared();

    bool isStandaloneVisible = false;
    bool isBoardVisible = false;
    // What each surface reports of its focused row.
    std::optional<FocusedRowState> standaloneFocusedRowState;
    std::optional<FocusedRowState> boardFocusedRowState;

    // The visible surface's focused row: the standalone widget's first, else the board's.
    std::optional<FocusedRowState> authoritativeFocusedRowState() const;
};

} // namespace nuvlo
