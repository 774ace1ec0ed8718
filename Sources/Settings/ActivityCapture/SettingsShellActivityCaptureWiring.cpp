// The settings window's wiring of the contacts, browser-automation, activity-capture, home panes: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/ActivityCapture/ReactActivityCaptureSettingsWebView.h"
#include "Settings/ActivityCapture/ReactBrowserAutomationSettingsWebView.h"
#include "Settings/ActivityCapture/ReactHomeSettingsWebView.h"
#include "Settings/ActivityCapture/ReactMacContactsSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireMacContactsSettingsWebView(const std::shared_ptr<ReactMacContactsSettingsWebView>&) {}

void SettingsShellWindowController::wireBrowserAutomationSettingsWebView(const std::shared_ptr<ReactBrowserAutomationSettingsWebView>&) {}

void SettingsShellWindowController::wireActivityCaptureSettingsWebView(const std::shared_ptr<ReactActivityCaptureSettingsWebView>&) {}

void SettingsShellWindowController::wireHomeSettingsWebView(const std::shared_ptr<ReactHomeSettingsWebView>&) {}

} // namespace nuvlo
