// Synchronous getters of the settings the client caches. The first call fills its cache with a
// blocking read (at most 5 s); when that fails it stores the built-in defaults. They never fail.
// And the one writer of the appearance record, which keeps its cache in step.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <boost/asio/awaitable.hpp>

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

// The one way to change "/settings/appearance", which the backend takes only whole: within one turn
// of the client's order of the record, which every writer of it takes, it reads the record the
// backend holds now, applies `change` and puts the result back, then caches it. So no change
// lands between another writer's read and its write. Answers the record written; fails with the
// read's or the write's failure and then caches nothing. Main thread only.
boost::asio::awaitable<AppearanceSettings> writeAppearanceSettings(APIClient& client,
                                                                   std::function<void(AppearanceSettings&)> change);

// What a cache holds when its first read fails.
AgentTaskSettings defaultAgentTaskSettings();

} // namespace nuvlo
