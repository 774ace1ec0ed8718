#include "App/Board/DetachedNuvloBoardTabWindowManager.h"

#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowController.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

void navigateBoardTabToOrigin(const NuvloBoardWindowController& controller, const std::optional<std::string>& originType,
                              const std::optional<std::string>& originId)
{
    if (originType && originId && controller.webViewHost())
        controller.webViewHost()->navigateToAgentTaskOrigin(*originType, *originId);
}

} // namespace

const std::set<std::string>& DetachedNuvloBoardTabWindowManager::boardWindowTabIds()
{
    static const std::set<std::string> ids{"todos"};
    return ids;
}

void DetachedNuvloBoardTabWindowManager::openOrFocus(const std::string& tabId, const std::optional<std::string>& originType,
                                                     const std::optional<std::string>& originId)
{
    if (!boardWindowTabIds().contains(tabId)) {
        DevLogger::shared().error("[DetachedNuvloBoardTabWindowManager] Rejected unregistered Board-window tabId: " + tabId,
                                  NuvloBoardWebView::logContext);
        return;
    }
    if (const auto existing = controller(tabId)) {
        existing->show();
        navigateBoardTabToOrigin(*existing, originType, originId);
        return;
    }
    auto created = std::make_shared<NuvloBoardWindowController>(tabId);
    std::weak_ptr<bool> alive = alive_;
    created->onOpenMeetingWorkspaceRequested = [this, alive](const std::string& meetingId) {
        if (const auto open = alive.lock() ? onOpenMeetingWorkspaceRequested : nullptr)
            open(meetingId);
    };
    created->onWindowClosed = [this, alive, tabId] {
        if (!alive.lock())
            return;
        controllers_.erase(tabId);
        reportDetachedTabs();
    };
    controllers_[tabId] = created;
    created->show();
    navigateBoardTabToOrigin(*created, originType, originId);
    reportDetachedTabs();
}

std::vector<std::string> DetachedNuvloBoardTabWindowManager::detachedTabIds() const
{
    std::vector<std::string> ids;
    for (const auto& [id, controller] : controllers_)
        ids.push_back(id);
    return ids;
}

std::shared_ptr<NuvloBoardWindowController> DetachedNuvloBoardTabWindowManager::controller(const std::string& tabId) const
{
    const auto found = controllers_.find(tabId);
    return found == controllers_.end() ? nullptr : found->second;
}

void DetachedNuvloBoardTabWindowManager::reportDetachedTabs() const
{
    if (const auto changed = onDetachedTabsChanged)
        changed(detachedTabIds());
}

} // namespace nuvlo
