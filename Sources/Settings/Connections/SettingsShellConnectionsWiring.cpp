// The settings window's wiring of the connections pane: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireConnectionsSettingsWebView(const std::shared_ptr<ReactConnectionsSettingsWebView>&) {}

} // namespace nuvlo
