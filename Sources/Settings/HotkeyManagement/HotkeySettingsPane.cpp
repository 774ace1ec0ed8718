#include "Settings/HotkeyManagement/HotkeySettingsPane.h"

#include <algorithm>

#include "Models/BehaviorSettingsUpdateResponse.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/ServerHotkeySettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/HotkeyManagement/HotkeyBindingParser.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Settings/HotkeyManagement/HotkeySettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

constexpr std::string_view hotkeyStateChanged = "HotkeyStateChanged";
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

// The table, and the behaviour setting read after it.
struct HotkeySettingsRead {
    std::optional<std::map<std::string, HotkeyBinding>> table;
    std::optional<bool> monitoring;
};

boost::asio::awaitable<HotkeySettingsRead> readHotkeySettings(APIClient& client)
{
    HotkeySettingsRead read;
    read.table = co_await fetchHotkeyTable(client);
    if (read.table)
        read.monitoring = co_await fetchMonitoringAtStartup(client);
    co_return read;
}

} // namespace

HotkeySettingsPane::HotkeySettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void HotkeySettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    hotkeyWebView = SettingsPaneBridge::make<HotkeySettingsWebView>(webView);
    const auto& bridge = hotkeyWebView;
    // A change of the hot keys made anywhere refreshes the open pane.
    hotkeyStateObserver_ = platform::environment().notifications->addObserver(
        std::string(hotkeyStateChanged),
        weakly([](HotkeySettingsPane& self, const platform::Notification&) { self.handleHotkeyStateChanged(); }));
    bridge->onReady = weakly([](HotkeySettingsPane& self) {
        self.startTask("hot-key load", self.loadHotkeySettingsAndSendInit());
    });
    std::weak_ptr<HotkeySettingsWebView> installedOn = bridge;
    bridge->onStartCapture = weakly([installedOn](HotkeySettingsPane& self, const std::string& id) {
        if (auto bridge = installedOn.lock())
            self.startHotkeyCapture(bridge, id);
    });
    bridge->onCancelCapture = weakly([](HotkeySettingsPane& self, const std::string&) {
        self.hotkeyRecording().cancelCapture();
    });
    bridge->onSaveBinding = weakly([installedOn](HotkeySettingsPane& self, const std::string& requestId,
                                                 const std::string& id, const HotkeySettingsBindingPayload& payload) {
        if (auto bridge = installedOn.lock())
            self.saveHotkeyBinding(bridge, requestId, id, payload);
    });
    bridge->onToggleEnableMonitoring = weakly([installedOn](HotkeySettingsPane& self, const std::string& requestId,
                                                            bool enabled) {
        if (auto bridge = installedOn.lock())
            self.startChange("monitoring switch", self.putEnableMonitoringAtStartup(bridge, requestId, enabled));
    });
}

void HotkeySettingsPane::detach()
{
    hotkeyRecording().cancelCapture();
    hotkeyStateObserver_.cancel();
    detachBridge(hotkeyWebView);
}

void HotkeySettingsPane::handleHotkeyStateChanged()
{
    startTask("hot-key refresh", reloadHotkeySettingsAndSendSnapshot());
}

HotkeyService& HotkeySettingsPane::hotkeyService() const
{
    return hotkeyServiceOverride ? *hotkeyServiceOverride : HotkeyService::shared();
}

HotkeyRecordingCapture& HotkeySettingsPane::hotkeyRecording() const
{
    return hotkeyRecordingOverride ? *hotkeyRecordingOverride : HotkeyRecordingCapture::shared();
}

boost::asio::awaitable<void> HotkeySettingsPane::loadHotkeySettingsAndSendInit()
{
    std::function<boost::asio::awaitable<HotkeySettingsRead>()> read = [this] { return readHotkeySettings(client_); };
    auto loading = hotkeyOrder_.load(std::move(read));
    auto loaded = co_await std::move(loading);
    // A failed behaviour read keeps the table just loaded: later saves build on it.
    if (loaded.table)
        hotkeyBindings = std::move(*loaded.table);
    if (loaded.monitoring)
        enableMonitoringAtStartup = *loaded.monitoring;
    if (!hotkeyWebView)
        co_return;
    if (!loaded.table || !loaded.monitoring)
        hotkeyWebView->sendLoadError("Failed to load hotkey settings.");
    else
        hotkeyWebView->sendInit(HotkeyRowCatalog::rows(), hotkeyBindings, enableMonitoringAtStartup);
}

boost::asio::awaitable<void> HotkeySettingsPane::reloadHotkeySettingsAndSendSnapshot()
{
    // After the saves already asked for: read earlier, the table could miss the row one of them
    // is writing, and the next save would be built on that.
    std::function<boost::asio::awaitable<HotkeySettingsRead>()> read = [this] { return readHotkeySettings(client_); };
    auto loading = hotkeyOrder_.load(std::move(read));
    auto loaded = co_await std::move(loading);
    if (!loaded.table || !loaded.monitoring)
        co_return;
    hotkeyBindings = std::move(*loaded.table);
    enableMonitoringAtStartup = *loaded.monitoring;
    if (hotkeyWebView)
        hotkeyWebView->sendSnapshot(HotkeyRowCatalog::rows(), hotkeyBindings, enableMonitoringAtStartup);
}

void HotkeySettingsPane::startHotkeyCapture(const std::shared_ptr<HotkeySettingsWebView>& bridge,
                                                       const std::string& id)
{
    if (!hotkeyWebView)
        return;
    if (!isCatalogueRow(id) || hotkeyBindings.empty()) {
        bridge->sendCaptureCanceled(id);
        return;
    }
    hotkeyRecording().startCapture(
        hotkeyWebView->webView().get(),
        weakly([id](HotkeySettingsPane& self, const std::string& displayString) {
            if (self.hotkeyWebView)
                self.hotkeyWebView->sendCaptured(id, HotkeyBindingParser::parse(displayString, true));
        }),
        weakly([id](HotkeySettingsPane& self) {
            if (self.hotkeyWebView)
                self.hotkeyWebView->sendCaptureCanceled(id);
        }));
}

void HotkeySettingsPane::saveHotkeyBinding(const std::shared_ptr<HotkeySettingsWebView>& bridge,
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
    startChange("hot-key save", saveHotkeyBindingInTurn(bridge, requestId, id, payload.binding(stored->second.hotkeyDescription)));
}

boost::asio::awaitable<void> HotkeySettingsPane::saveHotkeyBindingInTurn(std::shared_ptr<HotkeySettingsWebView> bridge,
                                                                         std::string requestId, std::string id,
                                                                         HotkeyBinding binding)
{
    const auto change = hotkeyOrder_.beginChange();
    // A save still under way goes first; this one then writes the table it stored, so a row saved
    // a moment ago is never written back with its old binding.
    auto turn = co_await hotkeySaves_.wait();
    auto bindings = hotkeyBindings;
    bindings[id] = std::move(binding);
    co_await putHotkeyBindings(std::move(bridge), std::move(requestId), std::move(bindings));
}

boost::asio::awaitable<void> HotkeySettingsPane::putHotkeyBindings(std::shared_ptr<HotkeySettingsWebView> bridge,
                                                                   std::string requestId,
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
        bridge->sendIntentResult(requestId, "error", "Failed to save hotkey.");
        co_return;
    }
    // Saved is in force, even when the table cannot be read back.
    std::optional<HotkeyService::Rows> stored = bindings;
    co_await hotkeyService().refreshHotkeys(std::move(stored));
    hotkeyBindings = std::move(bindings);
    bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> HotkeySettingsPane::putEnableMonitoringAtStartup(std::shared_ptr<HotkeySettingsWebView> bridge,
                                                                              std::string requestId, bool enabled)
{
    const auto change = hotkeyOrder_.beginChange();
    std::optional<BehaviorSettings> updated;
    try {
        const boost::json::object body{{"enable_monitoring_at_startup", enabled}};
        const auto answer = co_await client_.put(std::string(behaviorPath), json::write(body));
        updated = json::decodeJSON<BehaviorSettingsUpdateResponse>(answer).updatedSettings;
    } catch (const std::exception&) {
    }
    if (!updated) {
        bridge->sendIntentResult(requestId, "error", "Failed to update monitoring setting.");
        co_return;
    }
    client_.settingsCaches().cachedBehaviorSettings.replace(*updated);
    // The backend's value, which may differ from the one asked for.
    enableMonitoringAtStartup = updated->enableMonitoringAtStartup;
    bridge->sendIntentResult(requestId, "success");
}

} // namespace nuvlo
