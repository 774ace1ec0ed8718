#include "App/Conversation/ConversationWidgetManager.h"

namespace nuvlo {

ConversationWidgetManager& ConversationWidgetManager::shared()
{
    static auto* const manager = new ConversationWidgetManager();
    return *manager;
}

ConversationWindowController& ConversationWidgetManager::controller()
{
    if (!windowController)
        windowController = std::make_shared<ConversationWindowController>();
    return *windowController;
}

void ConversationWidgetManager::show(std::optional<std::string> conversationId)
{
    controller().showWithFreshSettings(std::move(conversationId));
}

void ConversationWidgetManager::toggle() { controller().toggle(); }

} // namespace nuvlo
