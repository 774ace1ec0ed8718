// The settings window's side of the hot-key pane: the rows and the monitoring setting loaded from
// the backend, shortcut recording, saves of the whole table (one at a time, each on the table the
// one before stored) and the monitoring switch. A change of the hot keys made anywhere refreshes
// an open pane. A load never shows, nor lets a save build on, what a change under way replaces.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Subscription.h"
#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Services/Settings/SerialQueue.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class HotkeySettingsWebView;
class HotkeyRecordingCapture;
class HotkeyService;
struct HotkeySettingsBindingPayload;

class HotkeySettingsPane final : public SettingsPaneOf<HotkeySettingsPane> {
public:
    explicit HotkeySettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The pane reloads this service after a save and records shortcuts with this capture; the
    // process's own when unset.
    std::shared_ptr<HotkeyService> hotkeyServiceOverride;
    HotkeyRecordingCapture* hotkeyRecordingOverride = nullptr;

private:
    HotkeyService& hotkeyService() const;
    HotkeyRecordingCapture& hotkeyRecording() const;
    boost::asio::awaitable<void> loadHotkeySettingsAndSendInit();
    boost::asio::awaitable<void> reloadHotkeySettingsAndSendSnapshot();
    void startHotkeyCapture(const std::shared_ptr<HotkeySettingsWebView>& bridge, const std::string& id);
    void saveHotkeyBinding(const std::shared_ptr<HotkeySettingsWebView>& bridge, const std::string& requestId,
                           const std::string& id, const HotkeySettingsBindingPayload& payload);
    // Each answers `bridge`, the page that asked.
    boost::asio::awaitable<void> saveHotkeyBindingInTurn(std::shared_ptr<HotkeySettingsWebView> bridge, std::string requestId,
                                                         std::string id, HotkeyBinding binding);
    boost::asio::awaitable<void> putHotkeyBindings(std::shared_ptr<HotkeySettingsWebView> bridge, std::string requestId,
                                                   std::map<std::string, HotkeyBinding> bindings);
    boost::asio::awaitable<void> putEnableMonitoringAtStartup(std::shared_ptr<HotkeySettingsWebView> bridge, std::string requestId,
                                                              bool enabled);
    void handleHotkeyStateChanged();

    std::shared_ptr<HotkeySettingsWebView> hotkeyWebView;
    // Hot-key saves reach the backend one at a time, each built on the table the one before it stored.
    SerialQueue hotkeySaves_;
    // Loads and refreshes read after the saves and switch changes under way, and again when one
    // begins while they read.
    LoadChangeOrder hotkeyOrder_;
    runtime::Subscription hotkeyStateObserver_;
    // The hot-key table last loaded or saved (ids that are no rows included), and the behaviour
    // setting beside it.
    std::map<std::string, HotkeyBinding> hotkeyBindings;
    bool enableMonitoringAtStartup = false;
};

} // namespace nuvlo
