#include "App/Board/NuvloBoardNativeTabWindowRegistry.h"

#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Conversation/ConversationWidgetManager.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

const NuvloBoardNativeTabWindowRegistry::Openers& NuvloBoardNativeTabWindowRegistry::productionOpeners()
{
    static const Openers openers{
        {"chats", [] { ConversationWidgetManager::shared().show(std::nullopt); }},
        {"agent_tasks", [] { AgentTaskResultWidgetController::showStandaloneHistory(std::nullopt); }},
        {"meetings",
         [] {
             const auto delegate = AppDelegate::current();
             if (delegate && delegate->statusBarManager)
                 delegate->statusBarManager->windowCoordinator.meetingSessionCoordinator()->showStandaloneWebMeeting();
         }},
    };
    return openers;
}

bool NuvloBoardNativeTabWindowRegistry::open(const std::string& tabId, const std::optional<Openers>& openers)
{
    const auto& table = openers ? *openers : productionOpeners();
    const auto found = table.find(tabId);
    if (found == table.end() || !found->second) {
        DevLogger::shared().error("[NuvloBoardNativeTabWindowRegistry] Rejected unregistered native tabId: " + tabId,
                                  NuvloBoardWebView::logContext);
        return false;
    }
    found->second();
    return true;
}

} // namespace nuvlo
