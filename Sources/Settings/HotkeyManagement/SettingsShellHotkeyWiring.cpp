// The settings window's side of the hot-key pane: the rows and the monitoring setting loaded from
// the backend, shortcut recording, saves of the whole table (one at a time, each on the table the
// one before stored) and the monitoring switch. A change of the hot keys made anywhere refreshes
// an open pane, in turn with the saves.
#include <algorithm>

#include "Models/BehaviorSettingsUpdateResponse.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/ServerHotkeySettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/ReactAppearanceSettingsWebView.h"
#include "Settings/HotkeyManagement/HotkeyBindingParser.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Settings/HotkeyManagement/HotkeySettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

namespace {

constexpr std::string_view hotkeysPath = "/settings/hotkeys";
constexpr std::string_view behaviorPath = "/settings/behavior";

bool isCatalogueRow(const std::string& id)
{
    const auto& rows = HotkeyRowCatalog::rows();
    return std::any_of(rows.begin(), rows.end(), [&id](const HotkeyRowDefinition& row) { return row.id == id; });
}

// None on any failure of the request or of the answer.
boost::asio::awaitable<std::optional<std::map<std::string, HotkeyBinding>>> fetchHotkeyTable(APIClient& client)
{
    try {
        const auto body = co_await client.get(std::string(hotkeysPath), false);
        co_return json::decodeJSON<HotkeySettingsResponse>(body).settings;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

boost::asio::awaitable<std::optional<bool>> fetchMonitoringAtStartup(APIClient& client)
{
    try {
        const auto body = co_await client.get(std::string(behaviorPath), false);
        co_return json::decodeJSON<BehaviorSettingsResponse>(body).settings.enableMonitoringAtStartup;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

void SettingsShellWindowController::wireHotkeyWebView(const std::shared_ptr<HotkeySettingsWebView>& bridge)
{
    bridge->onReady = weakly([](SettingsShellWindowController& self) {
        self.startTask("hot-key load", self.loadHotkeySettingsAndSendInit());
    });
    std::weak_ptr<HotkeySettingsWebView> installedOn = bridge;
    bridge->onStartCapture = weakly([installedOn](SettingsShellWindowController& self, const std::string& id) {
        if (auto bridge = installedOn.lock())
            self.startHotkeyCapture(bridge, id);
    });
    bridge->onCancelCapture = weakly([](SettingsShellWindowController& self, const std::string&) {
        self.hotkeyRecording().cancelCapture();
    });
    bridge->onSaveBinding = weakly([installedOn](SettingsShellWindowController& self, const std::string& requestId,
                                                 const std::string& id, const HotkeySettingsBindingPayload& payload) {
        if (auto bridge = installedOn.lock())
            self.saveHotkeyBinding(bridge, requestId, id, payload);
    });
    bridge->onToggleEnableMonitoring = weakly([](SettingsShellWindowController& self, const std::string& requestId,
                                                 bool enabled) {
        self.startTask("monitoring switch", self.putEnableMonitoringAtStartup(requestId, enabled));
    });
}

void SettingsShellWindowController::handleHotkeyStateChanged()
{
    startTask("hot-key refresh", reloadHotkeySettingsAndSendSnapshot());
}

HotkeyService& SettingsShellWindowController::hotkeyService() const
{
    return hotkeyServiceOverride ? *hotkeyServiceOverride : HotkeyService::shared();
}

HotkeyRecordingCapture& SettingsShellWindowController::hotkeyRecording() const
{
    return hotkeyRecordingOverride ? *hotkeyRecordingOverride : HotkeyRecordingCapture::shared();
}

boost::asio::awaitable<void> SettingsShellWindowController::loadHotkeySettingsAndSendInit()
{
    auto table = co_await fetchHotkeyTable(client_);
    std::optional<bool> monitoring;
    if (table) {
        // A failed behaviour read keeps the table just loaded: later saves build on it.
        hotkeyBindings = std::move(*table);
        auto fetched = co_await fetchMonitoringAtStartup(client_);
        monitoring = fetched;
    }
    if (monitoring)
        enableMonitoringAtStartup = *monitoring;
    if (!hotkeyWebView)
        co_return;
    if (!table || !monitoring)
        hotkeyWebView->sendLoadError("Failed to load hotkey settings.");
    else
        hotkeyWebView->sendInit(HotkeyRowCatalog::rows(), hotkeyBindings, enableMonitoringAtStartup);
}

boost::asio::awaitable<void> SettingsShellWindowController::reloadHotkeySettingsAndSendSnapshot()
{
    // After the saves already asked for: read earlier, the table could miss the row one of them
    // is writing, and the next save would be built on that.
    auto turn = co_await hotkeySaves_.wait();
    auto table = co_await fetchHotkeyTable(client_);
    if (!table)
        co_return;
    const auto monitoring = co_await fetchMonitoringAtStartup(client_);
    if (!monitoring)
        co_return;
    hotkeyBindings = std::move(*table);
    enableMonitoringAtStartup = *monitoring;
    if (hotkeyWebView)
        hotkeyWebView->sendSnapshot(HotkeyRowCatalog::rows(), hotkeyBindings, enableMonitoringAtStartup);
}

void SettingsShellWindowController::startHotkeyCapture(const std::shared_ptr<HotkeySettingsWebView>& bridge,
                                                       const std::string& id)
{
    if (!appearanceWebView_)
        return;
    if (!isCatalogueRow(id) || hotkeyBindings.empty()) {
        bridge->sendCaptureCanceled(id);
        return;
    }
    hotkeyRecording().startCapture(
        appearanceWebView_->webView().get(),
        weakly([id](SettingsShellWindowController& self, const std::string& displayString) {
            if (self.hotkeyWebView)
                self.hotkeyWebView->sendCaptured(id, HotkeyBindingParser::parse(displayString, true));
        }),
        weakly([id](SettingsShellWindowController& self) {
            if (self.hotkeyWebView)
                self.hotkeyWebView->sendCaptureCanceled(id);
        }));
}

void SettingsShellWindowController::saveHotkeyBinding(const std::shared_ptr<HotkeySettingsWebView>& bridge,
                                                      const std::string& requestId, const std::string& id,
                                                      const HotkeySettingsBindingPayload& payload)
{
    if (!isCatalogueRow(id) || hotkeyBindings.empty()) {
        bridge->sendIntentResult(requestId, "error", "Hotkeys have not finished loading.");
        return;
    }
    const auto stored = hotkeyBindings.find(id);
    if (stored == hotkeyBindings.end()) {
        bridge->sendIntentResult(requestId, "error", "The selected hotkey is unavailable.");
        return;
    }
    startTask("hot-key save", saveHotkeyBindingInTurn(requestId, id, payload.binding(stored->second.hotkeyDescription)));
}

boost::asio::awaitable<void> SettingsShellWindowController::saveHotkeyBindingInTurn(std::string requestId, std::string id,
                                                                                   HotkeyBinding binding)
{
    // A save still under way goes first; this one then writes the table it stored, so a row saved
    // a moment ago is never written back with its old binding.
    auto turn = co_await hotkeySaves_.wait();
    auto bindings = hotkeyBindings;
    bindings[id] = std::move(binding);
    co_await putHotkeyBindings(std::move(requestId), std::move(bindings));
}

boost::asio::awaitable<void> SettingsShellWindowController::putHotkeyBindings(std::string requestId,
                                                                             std::map<std::string, HotkeyBinding> bindings)
{
    bool saved = false;
    try {
        // Every id is written back as the backend named it.
        auto body = json::encodeJSON(bindings);
        [[maybe_unused]] auto answer = co_await client_.put(std::string(hotkeysPath), std::move(body));
        saved = true;
    } catch (const std::exception&) {
    }
    if (!saved) {
        if (hotkeyWebView)
            hotkeyWebView->sendIntentResult(requestId, "error", "Failed to save hotkey.");
        co_return;
    }
    co_await hotkeyService().refreshHotkeys();
    hotkeyBindings = std::move(bindings);
    if (hotkeyWebView)
        hotkeyWebView->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> SettingsShellWindowController::putEnableMonitoringAtStartup(std::string requestId, bool enabled)
{
    std::optional<BehaviorSettings> updated;
    try {
        const boost::json::object body{{"enable_monitoring_at_startup", enabled}};
        const auto answer = co_await client_.put(std::string(behaviorPath), json::write(body));
        updated = json::decodeJSON<BehaviorSettingsUpdateResponse>(answer).updatedSettings;
    } catch (const std::exception&) {
    }
    if (!updated) {
        if (hotkeyWebView)
            hotkeyWebView->sendIntentResult(requestId, "error", "Failed to update monitoring setting.");
        co_return;
    }
    client_.settingsCaches().cachedBehaviorSettings.replace(*updated);
    // The backend's value, which may differ from the one asked for.
    enableMonitoringAtStartup = updated->enableMonitoringAtStartup;
    if (hotkeyWebView)
        hotkeyWebView->sendIntentResult(requestId, "success");
}

} // namespace nuvlo
