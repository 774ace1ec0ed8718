#include "App/Conversation/ConversationWindowController.h"

namespace nuvlo {

void ConversationWindowController::toggle()
{
    const bool hide = isVisible_ && isFocused_;
    isVisible_ = !hide;
    isFocused_ = !hide;
}

} // namespace nuvlo
