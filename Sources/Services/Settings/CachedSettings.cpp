#include "Services/Settings/CachedSettings.h"

#include "Models/AppearanceSettingsResponse.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/CacheFill.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo {

AgentTaskSettings defaultAgentTaskSettings()
{
    AgentTaskSettings settings;
    settings.resultWidgetSize = WidgetSize{320, 180};
    return settings;
}

AgentTaskSettings getCachedAgentTaskSettings(APIClient& client)
{
    return cachedOrFilled<AgentTaskSettingsResponse>(client, client.settingsCaches().cachedAgentTaskSettings,
                                                     "/settings/agent-task", defaultAgentTaskSettings())
        .record;
}

GeneralSettings getCachedGeneralSettings(APIClient& client)
{
    std::optional<CacheWrite> defaultsWrite;
    return getCachedGeneralSettings(client, defaultsWrite);
}

GeneralSettings getCachedGeneralSettings(APIClient& client, std::optional<CacheWrite>& defaultsWrite)
{
    auto lookup = cachedOrFilled<GeneralSettingsResponse>(client, client.settingsCaches().cachedGeneralSettings,
                                                          "/settings/general", GeneralSettings{});
    defaultsWrite = lookup.fallbackWrite;
    if (lookup.filled)
        applyGeneralSettings(lookup.record);
    return std::move(lookup.record);
}

TranscriptionSettings getCachedTranscriptionSettings(APIClient& client)
{
    return cachedOrFilled<TranscriptionSettingsResponse>(client, client.settingsCaches().cachedTranscriptionSettings,
                                                         "/settings/transcription", TranscriptionSettings{})
        .record;
}

AppearanceSettings getCachedAppearanceSettings(APIClient& client)
{
    auto lookup = cachedOrFilled<AppearanceSettingsResponse>(client, client.settingsCaches().cachedAppearanceSettings,
                                                             "/settings/appearance", AppearanceSettings{});
    if (lookup.filled)
        applyAppearanceSettings(lookup.record);
    return std::move(lookup.record);
}

boost::asio::awaitable<AppearanceSettings> writeAppearanceSettings(APIClient& client,
                                                                   std::function<void(AppearanceSettings&)> change)
{
    constexpr const char* path = "/settings/appearance";
    auto taking = client.settingsCaches().orders.of(path).takeTurn();
    const auto turn = co_await std::move(taking);
    auto reading = client.get(path);
    const auto held = co_await std::move(reading);
    auto settings = json::decodeJSON<AppearanceSettingsResponse>(held).settings;
    change(settings);
    auto writing = client.put(path, json::encodeJSON(settings, json::KeyEncodingStrategy::convertToSnakeCase));
    co_await std::move(writing);
    client.settingsCaches().cachedAppearanceSettings.replace(settings);
    co_return settings;
}

void applyGeneralSettings(const GeneralSettings& settings)
{
    DateDisplayPreferenceStore::shared().update(DateDisplayPreferenceStore::styleFromSetting(settings.dateDisplayStyle));
}

void applyAppearanceSettings(const AppearanceSettings& settings)
{
    AestheticSystem::load(settings.userValues());
    platform::environment().notifications->post(std::string(appearanceSettingsCacheUpdated));
}

} // namespace nuvlo
