// The settings window's side of the application-permissions pane. The pane keeps no state: every
// init, snapshot and request evaluates the permissions again, and a snapshot follows a request at
// once, without waiting for the user's decision (the microphone's answer excepted).
#include <boost/asio/post.hpp>

#include "Platform/Accessibility.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/ScreenCapture.h"
#include "Platform/ScriptInterpreter.h"
#include "Platform/Workspace.h"
#include "Services/Permissions/SetupPermissionsStatusEvaluator.h"
#include "Settings/Permissions/ReactPermissionsApplicationWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/SystemSettingsPrivacyPane.h"

namespace nuvlo {

namespace {

constexpr auto unrecognizedKindText = "Unrecognized permission kind.";

} // namespace

void SettingsShellWindowController::wirePermissionsApplicationWebView(
    const std::shared_ptr<ReactPermissionsApplicationWebView>& bridge)
{
    bridge->onReady = weakly([](SettingsShellWindowController& self) {
        self.startTask("permissions pane init", [](SettingsShellWindowController& controller) -> boost::asio::awaitable<void> {
            if (const auto pane = controller.permissionsApplicationWebView)
                pane->sendInit(SetupPermissionsStatusEvaluator::currentStatus());
            co_return;
        }(self));
    });
    bridge->onRequestPermissionStatus = weakly([](SettingsShellWindowController& self, const std::string& requestId) {
        self.refreshPermissionsApplicationSnapshotLater(requestId);
    });
    bridge->onRequestPermission = weakly(
        [](SettingsShellWindowController& self, const std::string& requestId, const std::string& kind) {
            self.performPermissionsApplicationRequest(requestId, kind);
        });
    bridge->onOpenSystemSettings = weakly(
        [](SettingsShellWindowController& self, const std::string& requestId, const std::string& kind) {
            self.performPermissionsApplicationOpenSystemSettings(requestId, kind);
        });
    bridge->onMalformedIntent = [](const std::string&) {};
}

void SettingsShellWindowController::refreshPermissionsApplicationSnapshot(const std::string& requestId)
{
    const auto pane = permissionsApplicationWebView;
    if (!pane)
        return;
    pane->sendSnapshot(SetupPermissionsStatusEvaluator::currentStatus());
    pane->sendIntentResult(requestId, "success");
}

void SettingsShellWindowController::refreshPermissionsApplicationSnapshotLater(const std::string& requestId)
{
    startTask("permissions pane snapshot",
              [](std::weak_ptr<SettingsShellWindowController> weak, std::string id) -> boost::asio::awaitable<void> {
                  if (const auto self = weak.lock())
                      self->refreshPermissionsApplicationSnapshot(id);
                  co_return;
              }(weak_from_this(), requestId));
}

void SettingsShellWindowController::performPermissionsApplicationRequest(const std::string& requestId,
                                                                         const std::string& kind)
{
    const auto& environment = platform::environment();
    if (kind == "microphone") {
        // The answer may come on any thread; the refresh runs on the main thread.
        environment.microphonePermission->requestAccess(
            [weak = weak_from_this(), executor = runtime::Runtime::current().mainExecutor(), requestId](bool) {
                boost::asio::post(executor, [weak, requestId] {
                    if (const auto self = weak.lock())
                        self->refreshPermissionsApplicationSnapshotLater(requestId);
                });
            });
        return;
    }
    if (kind == "accessibility") {
        environment.accessibility->isProcessTrusted(true);
    } else if (kind == "input_monitoring") {
        environment.workspace->openURL(SystemSettingsPrivacyPane(SystemSettingsPrivacyPane::inputMonitoring).url());
    } else if (kind == "screen_recording") {
        environment.screenCapture->requestAccess();
    } else if (kind == "apple_events") {
        environment.scriptInterpreter->run("tell application \"System Events\" to launch");
    } else {
        if (const auto pane = permissionsApplicationWebView)
            pane->sendIntentResult(requestId, "error", unrecognizedKindText);
        return;
    }
    refreshPermissionsApplicationSnapshotLater(requestId);
}

void SettingsShellWindowController::performPermissionsApplicationOpenSystemSettings(
    const std::optional<std::string>& requestId, const std::string& kind)
{
    const auto pane = SystemSettingsPrivacyPane::forPermissionKind(kind);
    if (!pane) {
        if (requestId && permissionsApplicationWebView)
            permissionsApplicationWebView->sendIntentResult(*requestId, "error", unrecognizedKindText);
        return;
    }
    if (platform::environment().workspace->openURL(pane->url())) {
        if (requestId)
            refreshPermissionsApplicationSnapshotLater(*requestId);
    } else if (requestId && permissionsApplicationWebView) {
        permissionsApplicationWebView->sendIntentResult(*requestId, "error", "Unable to open System Settings.");
    }
}

} // namespace nuvlo
