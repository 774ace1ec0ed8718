// The settings window's wiring of the account pane: the bridge reads its ready message; the pane's
// load and intents come with the pane.
#include "Settings/Account/ReactAccountSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireAccountSettingsWebView(const std::shared_ptr<ReactAccountSettingsWebView>&) {}

} // namespace nuvlo
