// Synchronous getters of the settings the client caches. The first call fills its cache with a
// blocking read (at most 5 s); when that fails it stores the built-in defaults. They never fail.
#pragma once

#include <optional>
#include <string_view>

#include "Models/AgentTaskSettings.h"
#include "Models/AppearanceSettings.h"
#include "Models/GeneralSettings.h"
#include "Models/TranscriptionSettings.h"
#include "Services/Settings/LockedCache.h"

namespace nuvlo {

class APIClient;

// Posted, with no object and no user information, each time the cached appearance settings were
// replaced and applied.
inline constexpr std::string_view appearanceSettingsCacheUpdated = "appearanceSettingsCacheUpdated";

AgentTaskSettings getCachedAgentTaskSettings(APIClient& client);
// A fill also sets the process's date display style.
GeneralSettings getCachedGeneralSettings(APIClient& client);
// The same, also telling whether this call's read failed and stored the defaults: that write.
GeneralSettings getCachedGeneralSettings(APIClient& client, std::optional<CacheWrite>& defaultsWrite);
TranscriptionSettings getCachedTranscriptionSettings(APIClient& client);
// A fill also applies the appearance and posts appearanceSettingsCacheUpdated.
AppearanceSettings getCachedAppearanceSettings(APIClient& client);

// What a fill applies: the general settings' date display style; the appearance, followed by
// appearanceSettingsCacheUpdated.
void applyGeneralSettings(const GeneralSettings& settings);
void applyAppearanceSettings(const AppearanceSettings& settings);

// What a cache holds when its first read fails.
AgentTaskSettings defaultAgentTaskSettings();

} // namespace nuvlo
