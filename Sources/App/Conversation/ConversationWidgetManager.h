// Keeps the program's one conversation window controller.
#pragma once

#include <memory>

#include "App/Conversation/ConversationWindowController.h"

namespace nuvlo {

class ConversationWidgetManager {
public:
    // The controller, made when there is none yet.
    static ConversationWindowController& controller();
    // The controller while one exists.
    static std::shared_ptr<ConversationWindowController>& existingController();
};

} // namespace nuvlo
