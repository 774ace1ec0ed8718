// Brings the status menu up to date in place: the switches' states, the feature items shown only
// while their feature is enabled, and the hot-key hints of the current bindings. Items whose
// binding is gone keep their title; hidden items keep their state until shown again.
#pragma once

namespace nuvlo::platform {
class Menu;
}

namespace nuvlo {

class HotkeyService;
class StatusBarManager;

struct StatusBarMenuUpdater {
    // Without a manager, the steps that read its flags are left out.
    static void updateMenuItems(platform::Menu& menu, const HotkeyService& hotkeyService,
                                const StatusBarManager* statusBarManager);
};

} // namespace nuvlo
