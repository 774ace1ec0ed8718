#include "App/AgentTaskResult/AgentTaskOriginNavigator.h"

#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/Conversation/ConversationPresentationRouter.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Runtime/StartedLater.h"
#include "Platform/Runtime/Runtime.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace nuvlo {

namespace {

std::shared_ptr<StatusBarManager> originStatusBarManager()
{
    const auto delegate = AppDelegate::current();
    return delegate ? delegate->statusBarManager : nullptr;
}

} // namespace

bool AgentTaskOriginNavigator::open(const std::string& originType, const std::string& originId,
                                    const std::shared_ptr<platform::Window>& originatingWindow)
{
    if (originId.empty())
        return false;
    if (originType == "conversation")
        return ConversationPresentationRouter::showConversation(originId, originatingWindow);
    if (originType == "todo" || originType == "todo_workspace") {
        const auto manager = originStatusBarManager();
        if (!manager)
            return false;
        manager->windowCoordinator.openNuvloBoardAgentTaskOriginTab("todos", originType, originId);
        return true;
    }
    if (originType == "scheduled_task") {
        const auto widget = AgentTaskResultWidgetController::sharedOrMake();
        widget->show(AgentTaskResultWidgetController::Placement::topRightInset(), true, std::nullopt, false,
                     std::nullopt, {});
        widget->dispatchOrQueueWebCommand({AgentTaskResultPendingWebCommand::ShowScheduled{originId}});
        return true;
    }
    if (originType == "meeting") {
        const auto manager = originStatusBarManager();
        if (!manager)
            return false;
        auto later = [](std::weak_ptr<StatusBarManager> weak, std::string meetingId) -> boost::asio::awaitable<void> {
            if (auto held = weak.lock())
                held->windowCoordinator.openMeetingWorkspace(std::move(meetingId));
            co_return;
        };
        boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(),
                              runtime::startedLater(later(manager, originId)), boost::asio::detached);
        return true;
    }
    return false;
}

} // namespace nuvlo
