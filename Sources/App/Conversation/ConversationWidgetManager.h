// The program's one conversation widget: shown from routing and the board's chats tab (after a
// fresh read of the widget settings), toggled by the conversation hot key. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/Conversation/ConversationWindowController.h"

namespace nuvlo {

class ConversationWidgetManager {
public:
    static ConversationWidgetManager& shared();

    // In a main-thread task: the settings re-read into the cache (failures ignored), then the widget.
    void show(std::optional<std::string> conversationId);
    void toggle();

    // Made on first use, then kept.
    ConversationWindowController& controller();
    std::shared_ptr<ConversationWindowController> windowController;
};

} // namespace nuvlo
