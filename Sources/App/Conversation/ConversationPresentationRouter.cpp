#include "App/Conversation/ConversationPresentationRouter.h"

#include "App/AppDelegate/AppDelegate.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowController.h"
#include "App/Conversation/ConversationPresentationCoordinator.h"
#include "App/Conversation/ConversationWidgetManager.h"
#include "App/Conversation/DetachedConversationThreadWindowController.h"
#include "App/Conversation/DetachedConversationThreadWindowManager.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

StatusBarWindowCoordinator* routerWindowCoordinator()
{
    const auto delegate = AppDelegate::current();
    return delegate && delegate->statusBarManager ? &delegate->statusBarManager->windowCoordinator : nullptr;
}

} // namespace

bool ConversationPresentationRouter::showConversation(const std::string& conversationId,
                                                      const std::shared_ptr<platform::Window>&)
{
    if (isBlank(conversationId))
        return false;
    const auto& presentation = ConversationPresentationCoordinator::shared();
    const bool widgetVisible = presentation.isStandaloneVisible();
    const auto detached = DetachedConversationThreadWindowManager::shared().controller(conversationId);
    if (!widgetVisible && presentation.isBoardVisible) {
        auto* coordinator = routerWindowCoordinator();
        if (!coordinator)
            return false;
        coordinator->openNuvloBoard();
        const auto& board = coordinator->nuvloBoardWindowController();
        if (board && board->webViewHost())
            board->webViewHost()->navigateToAgentTaskOrigin("conversation", conversationId);
        return true;
    }
    if (!widgetVisible && detached) {
        detached->bringToFront();
        return true;
    }
    ConversationWidgetManager::shared().show(conversationId);
    return true;
}

} // namespace nuvlo
