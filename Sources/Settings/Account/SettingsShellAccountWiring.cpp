// The settings window's wiring of the account, application-permissions, command-security panes: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/Account/ReactAccountSettingsWebView.h"
#include "Settings/Account/ReactPermissionsApplicationWebView.h"
#include "Settings/Account/ReactPermissionsCommandSecurityWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireAccountSettingsWebView(const std::shared_ptr<ReactAccountSettingsWebView>&) {}

void SettingsShellWindowController::wirePermissionsApplicationWebView(const std::shared_ptr<ReactPermissionsApplicationWebView>&) {}

void SettingsShellWindowController::wirePermissionsCommandSecurityWebView(const std::shared_ptr<ReactPermissionsCommandSecurityWebView>&) {}

} // namespace nuvlo
