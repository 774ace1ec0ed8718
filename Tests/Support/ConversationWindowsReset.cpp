#include "Support/ConversationWindowsReset.h"

#include "App/Conversation/ConversationWidgetManager.h"
#include "App/Conversation/DetachedConversationThreadWindowController.h"
#include "App/Conversation/DetachedConversationThreadWindowManager.h"
#include "Platform/Window.h"

namespace nuvlo::testing {

void closeConversationWindows()
{
    auto& threads = DetachedConversationThreadWindowManager::shared();
    for (const auto& id : threads.openConversationIds())
        threads.controller(id)->dismiss();
    if (auto& widget = ConversationWidgetManager::shared().windowController; widget && widget->panel())
        widget->panel()->close();
    ConversationWidgetManager::shared().windowController.reset();
}

} // namespace nuvlo::testing
