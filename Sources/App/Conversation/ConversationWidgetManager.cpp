#include "App/Conversation/ConversationWidgetManager.h"

namespace nuvlo {

std::shared_ptr<ConversationWindowController>& ConversationWidgetManager::existingController()
{
    static auto* const controller = new std::shared_ptr<ConversationWindowController>();
    return *controller;
}

ConversationWindowController& ConversationWidgetManager::controller()
{
    auto& existing = existingController();
    if (!existing)
        existing = std::make_shared<ConversationWindowController>();
    return *existing;
}

} // namespace nuvlo
