// The settings window's wiring of the hot-key pane: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/HotKeys/HotkeySettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireHotkeyWebView(const std::shared_ptr<HotkeySettingsWebView>&) {}

void SettingsShellWindowController::handleHotkeyStateChanged() {}

} // namespace nuvlo
