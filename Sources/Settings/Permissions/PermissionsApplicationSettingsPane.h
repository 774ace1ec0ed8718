// The settings window's side of the application-permissions pane. The pane keeps no state: every
// init, snapshot and request evaluates the permissions again, and a snapshot follows a request at
// once, without waiting for the user's decision (the microphone's answer excepted).
// Each refresh evaluates the permissions afresh and sends the snapshot, then success; with the pane
// gone it sends nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactPermissionsApplicationWebView;

class PermissionsApplicationSettingsPane final : public SettingsPaneOf<PermissionsApplicationSettingsPane> {
public:
    explicit PermissionsApplicationSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    void refreshPermissionsApplicationSnapshot(const std::string& requestId);
    void performPermissionsApplicationRequest(const std::string& requestId, const std::string& kind);
    void performPermissionsApplicationOpenSystemSettings(const std::optional<std::string>& requestId,
                                                         const std::string& kind);
    // A refresh in a main-thread task of its own.
    void refreshPermissionsApplicationSnapshotLater(const std::string& requestId);

    std::shared_ptr<ReactPermissionsApplicationWebView> permissionsApplicationWebView;
};

} // namespace nuvlo
