// The settings window's wiring of the command-security pane: the bridge reads its ready message;
// the pane's load and intents come with the pane.
#include "Settings/Permissions/ReactPermissionsCommandSecurityWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wirePermissionsCommandSecurityWebView(
    const std::shared_ptr<ReactPermissionsCommandSecurityWebView>&)
{
}

} // namespace nuvlo
