// Shows a conversation where it is presented: the board, a detached conversation window or the
// conversation widget. None of these shows conversations by id yet: each request is kept and
// reported as not shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

struct ConversationPresentationRouter {
    // Whether the conversation was shown.
    static bool showConversation(const std::string& conversationId,
                                 const std::shared_ptr<platform::Window>& originatingWindow)
    {
        (void)originatingWindow;
        requests().push_back(conversationId);
        return false;
    }

    static std::vector<std::string>& requests()
    {
        static std::vector<std::string> kept;
        return kept;
    }
};

} // namespace nuvlo
