#include "Support/RichTextEditor/UndoManager.h"

namespace nuvlo {

void UndoManager::undo()
{
    if (actions_.empty())
        return;
    auto action = std::move(actions_.back());
    actions_.pop_back();
    action();
}

} // namespace nuvlo
