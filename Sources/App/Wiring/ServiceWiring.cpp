#include "App/Wiring/ServiceWiring.h"

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/ProfileEditor/ProfileEditorWindows.h"
#include "App/ReconciliationWorkspace/ReconciliationWorkspaceWindowController.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Connections/ConnectionTokenEntryCoordinator.h"
#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"
#include "Support/Installed.h"

namespace nuvlo {

void ServiceWiring::install(APIClient& client, ApplicationWindows::SettingsWindow settingsWindow)
{
    const auto windows = std::make_shared<ApplicationWindows>(std::move(settingsWindow));
    Installed<HotkeyWindows>::install(windows);
    Installed<EventSocketWindows>::install(windows);
    Installed<NativeCommandWindows>::install(windows);
    Installed<MeetingDetectionStatusItem>::install(windows);
    Installed<ActivityCaptureStatusItem>::install(windows);
    Installed<HomeSettingsApplication>::install(windows);
    Installed<AmbientSuggestionStatusItem>::install(windows);
    ProfileEditorWindows::install(client);
    ReconciliationWorkspaceWindowController::installInLauncher(client);
    WebViewBackendAccess::useClient(&client);
    AgentTaskResultPageServices::installed().api = &client;
    ConnectionTokenEntryCoordinator::shared().useClient(&client);
}

void ServiceWiring::remove()
{
    Installed<HotkeyWindows>::install(nullptr);
    Installed<EventSocketWindows>::install(nullptr);
    Installed<NativeCommandWindows>::install(nullptr);
    Installed<MeetingDetectionStatusItem>::install(nullptr);
    Installed<ActivityCaptureStatusItem>::install(nullptr);
    Installed<HomeSettingsApplication>::install(nullptr);
    Installed<AmbientSuggestionStatusItem>::install(nullptr);
    ProfileEditorLauncher::shared().install({});
    ProfileEditorWindows::remove();
    ReconciliationWorkspaceLauncher::shared().uninstall();
    WebViewBackendAccess::useClient(nullptr);
    AgentTaskResultPageServices::installed().api = nullptr;
    ConnectionTokenEntryCoordinator::shared().useClient(nullptr);
}

} // namespace nuvlo
