// The launch's configuration that needs the backend's answers: behaviour settings, hot keys, the
// features set to start at launch, the appearance cache, the status item and the event socket.
#include <chrono>
#include <exception>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Launch/BackendReadyWait.h"
#include "App/Launch/LaunchDefaultsReread.h"
#include "App/Launch/StartupFeatureAutostart.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/StatusBar/StatusBarMenuBuilder.h"
#include "Models/AppearanceSettingsResponse.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Menu.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Preferences/LocalPreferences.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

namespace {

constexpr int behaviorFetchPasses = 10;

// The behaviour settings by the record's own keys; nothing when the request or its decoding fails.
boost::asio::awaitable<std::optional<BehaviorSettings>> fetchBehaviorSettings(APIClient& api)
{
    try {
        const auto body = co_await api.get("/settings/behavior", false);
        co_return json::decodeJSON<BehaviorSettingsResponse>(body).settings;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// At once when the backend is up; otherwise after up to ten probes a second apart.
boost::asio::awaitable<std::optional<BehaviorSettings>> fetchBehaviorSettingsSoon(APIClient& api)
{
    if (api.isBackendAvailable()) {
        auto settings = co_await fetchBehaviorSettings(api);
        co_return settings;
    }
    for (int pass = 0; pass < behaviorFetchPasses; ++pass) {
        co_await api.updatePortAndCheckStatus();
        co_await runtime::sleepFor(std::chrono::seconds(1));
        if (api.isBackendAvailable()) {
            auto settings = co_await fetchBehaviorSettings(api);
            co_return settings;
        }
    }
    co_return std::nullopt;
}

std::function<boost::asio::awaitable<void>()> statusItemRefresh(std::weak_ptr<AppDelegate> weak,
                                                                boost::asio::awaitable<void> (StatusBarManager::*refresh)())
{
    return [weak, refresh]() -> boost::asio::awaitable<void> {
        std::shared_ptr<StatusBarManager> manager;
        if (auto self = weak.lock())
            manager = self->statusBarManager;
        if (manager)
            co_await ((*manager).*refresh)();
    };
}

} // namespace

void AppDelegate::configureBehaviorSettingsAfterBackendReady(APIClient&, std::optional<LocalPreferences> localPrefs)
{
    const bool monitoringAtLaunch = localPrefs && localPrefs->behavior &&
                                    localPrefs->behavior->enable_monitoring_at_startup.value_or(false);
    tasks_.spawn("behavior settings", behaviorTask(weak_from_this(), monitoringAtLaunch));
    tasks_.spawn("launch defaults re-read", launchDefaultsRereadTask(weak_from_this()));
}

boost::asio::awaitable<void> AppDelegate::behaviorTask(std::weak_ptr<AppDelegate> weak, bool monitoringAtLaunch)
{
    APIClient* api = nullptr;
    if (auto self = weak.lock())
        api = &self->api();
    if (!api)
        co_return;
    const auto settings = co_await fetchBehaviorSettingsSoon(*api);
    if (settings)
        api->settingsCaches().cachedBehaviorSettings.replace(*settings);
    if (NuvloRuntimeProfile::suppressesAmbientBehavior())
        co_return;
    if (monitoringAtLaunch) {
        auto self = weak.lock();
        if (!self)
            co_return;
        if (!self->hotkeyService)
            self->hotkeyService = self->services_.hotkeys ? self->services_.hotkeys : &HotkeyService::shared();
        if (!self->hotkeyService->isEnabled.get())
            self->hotkeyService->toggleHotkeys();
        self->startHotkeyConfigurationTask();
    }
    const bool ready = co_await waitForBackend(*api);
    if (!ready)
        co_return;
    // The two run side by side; each ends by itself.
    if (auto self = weak.lock())
        self->startFeatureAutostarts(*api);
}

void AppDelegate::startFeatureAutostarts(APIClient& api)
{
    const auto weak = weak_from_this();
    tasks_.spawn("meeting detection autostart",
                 StartupFeatureAutostart::run(StartupFeatureAutostart::meetingDetection(
                     api, statusItemRefresh(weak, &StatusBarManager::refreshMeetingDetectionState))));
    tasks_.spawn("activity capture autostart",
                 StartupFeatureAutostart::run(StartupFeatureAutostart::activityCapture(
                     api, statusItemRefresh(weak, &StatusBarManager::refreshActivityCaptureState))));
}

void AppDelegate::startHotkeyConfigurationTask()
{
    tasks_.spawn("hot-key configuration", hotkeyConfigurationTask(weak_from_this()));
}

boost::asio::awaitable<void> AppDelegate::hotkeyConfigurationTask(std::weak_ptr<AppDelegate> weak)
{
    HotkeyService* hotkeys = nullptr;
    APIClient* api = nullptr;
    if (auto self = weak.lock()) {
        hotkeys = self->hotkeyService;
        api = &self->api();
    }
    if (!hotkeys || hotkeys->isAwaitingBackendToConfigureHotkeys)
        co_return;
    hotkeys->isAwaitingBackendToConfigureHotkeys = true;
    const bool ready = co_await waitForBackend(*api);
    if (ready)
        co_await hotkeys->configureInitialHotkeys();
    hotkeys->isAwaitingBackendToConfigureHotkeys = false;
}

void AppDelegate::cacheAppearanceSettings(APIClient&) { tasks_.spawn("appearance settings", appearanceTask(weak_from_this())); }

boost::asio::awaitable<void> AppDelegate::appearanceTask(std::weak_ptr<AppDelegate> weak)
{
    APIClient* api = nullptr;
    if (auto self = weak.lock())
        api = &self->api();
    if (!api)
        co_return;
    auto& cache = api->settingsCaches().cachedAppearanceSettings;
    std::optional<AppearanceSettings> read;
    try {
        const auto body = co_await api->get("/settings/appearance", false);
        read = json::decodeJSON<AppearanceSettingsResponse>(body).settings;
    } catch (const std::exception&) {
        // Not reported: the defaults stand in.
    }
    if (read) {
        cache.replace(*read);
        applyAppearanceSettings(*read);
        co_return;
    }
    // What another writer stored meanwhile is newer than these defaults and stays.
    auto stored = cache.storeIfEmpty(AppearanceSettings{});
    applyAppearanceSettings(stored.record);
    if (auto self = weak.lock())
        self->appearanceDefaultsWrite_ = stored.write;
}

boost::asio::awaitable<void> AppDelegate::launchDefaultsRereadTask(std::weak_ptr<AppDelegate> weak)
{
    APIClient* api = nullptr;
    if (auto self = weak.lock())
        api = &self->api();
    if (!api)
        co_return;
    const bool ready = co_await waitForBackend(*api);
    if (!ready)
        co_return;
    std::optional<CacheWrite> general;
    std::optional<CacheWrite> appearance;
    if (auto self = weak.lock()) {
        general = self->generalSettingsDefaultsWrite_;
        appearance = self->appearanceDefaultsWrite_;
    }
    if (general)
        co_await rereadGeneralSettingsIfUnwritten(*api, *general);
    if (appearance)
        co_await rereadAppearanceSettingsIfUnwritten(*api, *appearance);
}

void AppDelegate::setInitialStatusBarState()
{
    tasks_.spawn("status icon", [](std::weak_ptr<AppDelegate> weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock(); self && self->statusBarManager) {
            self->statusBarManager->statusBarItem.isActiveState = false;
            self->statusBarManager->statusBarItem.updateIconForCurrentState();
        }
        co_return;
    }(weak_from_this()));
}

void AppDelegate::startWebSocketConnection() { tasks_.spawn("event socket", socketTask(weak_from_this())); }

boost::asio::awaitable<void> AppDelegate::socketTask(std::weak_ptr<AppDelegate> weak)
{
    APIClient* api = nullptr;
    if (auto self = weak.lock())
        api = &self->api();
    if (!api)
        co_return;
    co_await api->updatePortAndCheckStatus();
    if (auto self = weak.lock(); self && self->webSocketService)
        self->webSocketService->connect();
}

boost::asio::awaitable<void> AppDelegate::statusItemReadinessTask(std::weak_ptr<AppDelegate> weak)
{
    std::shared_ptr<StatusBarManager> manager;
    APIClient* api = nullptr;
    if (auto self = weak.lock()) {
        manager = self->statusBarManager;
        api = &self->api();
    }
    if (!manager)
        co_return;
    const bool ready = co_await waitForBackend(*api);
    if (!ready)
        co_return;
    if (manager->statusBarItem.statusMenu)
        if (auto* notice = manager->statusBarItem.statusMenu->itemWithTag(StatusBarMenuBuilder::startupNoticeTag))
            notice->isHidden = true;
    co_await manager->loadInitialVoiceListenerState();
    co_await manager->refreshActivityCaptureState();
    co_await manager->refreshAmbientSuggestionState();
    co_await manager->refreshMeetingDetectionState();
    co_await manager->startVoiceModeIntegration();
}

} // namespace nuvlo
