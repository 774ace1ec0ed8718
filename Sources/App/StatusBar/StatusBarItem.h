// The status item as the status-bar manager keeps it: the system item, its menu and the state
// its icon shows.
#pragma once

#include <memory>
#include <string>

namespace nuvlo::platform {
class Menu;
class StatusItem;
} // namespace nuvlo::platform

namespace nuvlo {

struct StatusBarItem {
    static constexpr const char* activeIconName = "StatusBarIconActive";
    static constexpr const char* idleIconName = "StatusBarIconIdle";

    // None once the item has been taken off the status bar.
    std::shared_ptr<platform::StatusItem> statusItem;
    std::shared_ptr<platform::Menu> statusMenu;
    bool isActiveState = false;
    bool isRecordingState = false;

    // Shows the icon that belongs to the current state.
    void updateIconForCurrentState();
};

} // namespace nuvlo
