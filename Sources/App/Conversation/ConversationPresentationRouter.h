// Where a conversation opens when another feature asks for it: the visible widget takes every
// request, an active board conversation surface comes next, an already detached window only when
// neither shows conversations, and otherwise the widget. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

struct ConversationPresentationRouter {
    // False for a blank id, or when the board should show it and there is no window coordinator.
    // The originating window does not change the choice.
    static bool showConversation(const std::string& conversationId,
                                 const std::shared_ptr<platform::Window>& originatingWindow);
};

} // namespace nuvlo
