// Appearance pushed by the backend, applied at once; activity-capture changes shown by the status item.
#include "Models/AppearanceSettings.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/EventSocket/EventSocketWindows.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Installed.h"

namespace nuvlo {

void WebSocketService::handleAppearanceUpdated(const boost::json::object& message)
{
    const auto* settings = message.if_contains("appearance_settings");
    if (!settings || !settings->is_object())
        return;
    std::optional<AppearanceSettings> record;
    try {
        record = json::decode<AppearanceSettings>(*settings);
    } catch (const std::exception&) {
        return;
    }
    if (const auto revision = json::integerMember<std::int64_t>(message, "revision"))
        AestheticSystem::setCurrentAppearanceRevision(*revision);
    // The pushed record is the backend's own, so the cache takes it without asking again.
    client_.settingsCaches().cachedAppearanceSettings.replace(*record);
    AestheticSystem::load(record->userValues());
    if (platform::hasEnvironment() && platform::environment().notifications)
        platform::environment().notifications->post("appearanceSettingsCacheUpdated");
}

void WebSocketService::handleActivityCaptureUpdated()
{
    spawn("refresh activity capture", Installed<EventSocketWindows>::get()->refreshActivityCapture());
}

} // namespace nuvlo
