// At most one window per conversation pulled out of the board or the widget, placed beside the
// window it came from, and the board pages told which conversations are detached. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/Conversation/ConversationDetachedThreadsObserver.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class DetachedConversationThreadWindowController;

class DetachedConversationThreadWindowManager {
public:
    static DetachedConversationThreadWindowManager& shared();

    // Brings the conversation's window forward, or opens one 28 points right of and below
    // `originatingWindow`'s corner, inside its screen; nothing for an empty id.
    void open(const std::string& conversationId, const std::shared_ptr<platform::Window>& originatingWindow);
    void addObserver(const std::shared_ptr<ConversationDetachedThreadsObserver>& observer);
    void removeObserver(const ConversationDetachedThreadsObserver& observer);
    // Sorted ascending.
    std::vector<std::string> openConversationIds() const;
    std::shared_ptr<DetachedConversationThreadWindowController> controller(const std::string& conversationId) const;

private:
    void notifyDetachedConversationsChanged();

    std::map<std::string, std::shared_ptr<DetachedConversationThreadWindowController>> controllers_;
    std::map<const ConversationDetachedThreadsObserver*, std::weak_ptr<ConversationDetachedThreadsObserver>> observers_;
};

} // namespace nuvlo
