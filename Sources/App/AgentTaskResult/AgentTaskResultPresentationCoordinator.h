// Which agent-task result surface is visible (the standalone widget, the board's tab, or none),
// the board's embedded host, what each surface reports of its focused row, and who hears of
// changes. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Services/AgentTasks/AgentTaskFocusedRow.h"

namespace nuvlo {

class AgentTaskResultEmbeddedHost;

class AgentTaskResultPresentationCoordinator {
public:
    using FocusedRowState = AgentTaskFocusedRow;

    static AgentTaskResultPresentationCoordinator& shared();

    // Each writer calls notifyObservers() after a change.
    bool isStandaloneVisible = false;
    bool isBoardVisible = false;
    // What each surface reports of its focused row.
    std::optional<FocusedRowState> standaloneFocusedRowState;
    std::optional<FocusedRowState> boardFocusedRowState;
    std::weak_ptr<AgentTaskResultEmbeddedHost> activeEmbeddedHost;
    std::map<std::string, std::function<void()>> observers;

    // The visible surface's focused row: the standalone widget's first, else the board's.
    std::optional<FocusedRowState> authoritativeFocusedRowState() const;
    void notifyObservers() const;
    // The board's host when it gets new tasks: the widget is not open, the board is visible and its
    // host lives; none means the widget.
    std::shared_ptr<AgentTaskResultEmbeddedHost> boardTarget() const;
};

} // namespace nuvlo
