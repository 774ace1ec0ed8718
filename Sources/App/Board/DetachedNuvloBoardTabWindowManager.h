// At most one detached board window per board tab that may have one (the to-dos), and who hears
// which tabs are detached. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nuvlo {

class NuvloBoardWindowController;

class DetachedNuvloBoardTabWindowManager {
public:
    static const std::set<std::string>& boardWindowTabIds();

    // Shows the tab's window (made when there is none) and, with both given, navigates it to the
    // origin; a tab that may not be detached only logs its refusal.
    void openOrFocus(const std::string& tabId, const std::optional<std::string>& originType = std::nullopt,
                     const std::optional<std::string>& originId = std::nullopt);
    // Sorted ascending.
    std::vector<std::string> detachedTabIds() const;
    std::shared_ptr<NuvloBoardWindowController> controller(const std::string& tabId) const;

    std::function<void(const std::vector<std::string>& tabIds)> onDetachedTabsChanged;
    std::function<void(const std::string& meetingId)> onOpenMeetingWorkspaceRequested;

private:
    void reportDetachedTabs() const;

    std::map<std::string, std::shared_ptr<NuvloBoardWindowController>> controllers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace nuvlo
