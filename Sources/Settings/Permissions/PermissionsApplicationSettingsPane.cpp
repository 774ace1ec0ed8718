#include "Settings/Permissions/PermissionsApplicationSettingsPane.h"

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
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/SystemSettingsPrivacyPane.h"

namespace nuvlo {

namespace {

constexpr auto unrecognizedKindText = "Unrecognized permission kind.";

} // namespace

PermissionsApplicationSettingsPane::PermissionsApplicationSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void PermissionsApplicationSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    permissionsApplicationWebView = SettingsPaneBridge::make<ReactPermissionsApplicationWebView>(webView);
    const auto& bridge = permissionsApplicationWebView;
    bridge->onReady = weakly([](PermissionsApplicationSettingsPane& self) {
        self.startTask("permissions pane init", [](PermissionsApplicationSettingsPane& controller) -> boost::asio::awaitable<void> {
            if (const auto pane = controller.permissionsApplicationWebView)
                pane->sendInit(SetupPermissionsStatusEvaluator::currentStatus());
            co_return;
        }(self));
    });
    bridge->onRequestPermissionStatus = weakly([](PermissionsApplicationSettingsPane& self, const std::string& requestId) {
        self.refreshPermissionsApplicationSnapshotLater(requestId);
    });
    bridge->onRequestPermission = weakly(
        [](PermissionsApplicationSettingsPane& self, const std::string& requestId, const std::string& kind) {
            self.performPermissionsApplicationRequest(requestId, kind);
        });
    bridge->onOpenSystemSettings = weakly(
        [](PermissionsApplicationSettingsPane& self, const std::string& requestId, const std::string& kind) {
            self.performPermissionsApplicationOpenSystemSettings(requestId, kind);
        });
    bridge->onMalformedIntent = [](const std::string&) {};
}

void PermissionsApplicationSettingsPane::detach()
{
    detachBridge(permissionsApplicationWebView);
}

void PermissionsApplicationSettingsPane::refreshPermissionsApplicationSnapshot(const std::string& requestId)
{
    const auto pane = permissionsApplicationWebView;
    if (!pane)
        return;
    pane->sendSnapshot(SetupPermissionsStatusEvaluator::currentStatus());
    pane->sendIntentResult(requestId, "success");
}

void PermissionsApplicationSettingsPane::refreshPermissionsApplicationSnapshotLater(const std::string& requestId)
{
    startTask("permissions pane snapshot",
              [](std::weak_ptr<PermissionsApplicationSettingsPane> weak, std::string id) -> boost::asio::awaitable<void> {
                  if (const auto self = weak.lock())
                      self->refreshPermissionsApplicationSnapshot(id);
                  co_return;
              }(weak_from_this(), requestId));
}

void PermissionsApplicationSettingsPane::performPermissionsApplicationRequest(const std::string& requestId,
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

void PermissionsApplicationSettingsPane::performPermissionsApplicationOpenSystemSettings(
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
