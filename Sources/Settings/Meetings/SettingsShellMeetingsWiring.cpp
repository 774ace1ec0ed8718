// The settings window's wiring of the meeting-detection, meeting-automation panes: the bridges
// read their ready message; the panes' loads and intents come with the panes.
#include "Settings/Meetings/ReactMeetingAutomationSettingsWebView.h"
#include "Settings/Meetings/ReactMeetingDetectionSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

void SettingsShellWindowController::wireMeetingDetectionSettingsWebView(const std::shared_ptr<ReactMeetingDetectionSettingsWebView>&) {}

void SettingsShellWindowController::wireMeetingAutomationSettingsWebView(const std::shared_ptr<ReactMeetingAutomationSettingsWebView>&) {}

} // namespace nuvlo
