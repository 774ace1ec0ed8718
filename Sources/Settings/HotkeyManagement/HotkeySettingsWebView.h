// The hot-key pane's bridge on the settings web view: the pane's five intents, and the events
// for it (init and snapshot carry the rows with the system shortcuts they collide with).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Settings/HotkeyManagement/HotkeySettingsBindingPayload.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class HotkeySettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloHotkeySettingsBridge";

    std::function<void(const std::string& id)> onStartCapture;
    std::function<void(const std::string& id)> onCancelCapture;
    std::function<void(const std::string& requestId, const std::string& id, const HotkeySettingsBindingPayload& payload)>
        onSaveBinding;
    std::function<void(const std::string& requestId, bool enabled)> onToggleEnableMonitoring;

    void sendInit(const std::vector<HotkeyRowDefinition>& rows, const std::map<std::string, HotkeyBinding>& bindings,
                  bool enableMonitoringAtStartup) const;
    void sendSnapshot(const std::vector<HotkeyRowDefinition>& rows, const std::map<std::string, HotkeyBinding>& bindings,
                      bool enableMonitoringAtStartup) const;
    void sendCaptured(const std::string& id, const HotkeyBinding& binding) const;
    void sendCaptureCanceled(const std::string& id) const;

    // {"rows", "enableMonitoringAtStartup", "systemConflicts"}: each row with its binding, or its
    // default when the table has none, and the conflicts of those bindings with the system's
    // shortcuts as they are set now.
    static Body rowsPayload(const std::vector<HotkeyRowDefinition>& rows,
                            const std::map<std::string, HotkeyBinding>& bindings, bool enableMonitoringAtStartup);
    // "key", "enabled", "modifiers", "isDoublePress", "doublePressKey" (null when absent).
    static Body bindingObject(const HotkeyBinding& binding);

private:
    friend class SettingsPaneBridge;
    explicit HotkeySettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
