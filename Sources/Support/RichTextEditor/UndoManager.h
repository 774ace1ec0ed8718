// The undo history of a text view: the latest action is undone first.
#pragma once

#include <functional>
#include <vector>

namespace nuvlo {

class UndoManager {
public:
    void registerUndo(std::function<void()> action) { actions_.push_back(std::move(action)); }
    bool canUndo() const { return !actions_.empty(); }
    // Runs the latest action and forgets it; does nothing when there is none.
    void undo();
    void removeAllActions() { actions_.clear(); }

private:
    std::vector<std::function<void()>> actions_;
};

} // namespace nuvlo
