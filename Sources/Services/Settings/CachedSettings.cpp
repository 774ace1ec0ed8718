#include "Services/Settings/CachedSettings.h"

#include "Models/AppearanceSettingsResponse.h"
#include "Models/SettingsResponse.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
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
    bool storedDefaults = false;
    return getCachedGeneralSettings(client, storedDefaults);
}

GeneralSettings getCachedGeneralSettings(APIClient& client, bool& storedDefaults)
{
    auto lookup = cachedOrFilled<GeneralSettingsResponse>(client, client.settingsCaches().cachedGeneralSettings,
                                                          "/settings/general", GeneralSettings{});
    storedDefaults = lookup.storedFallback;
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
