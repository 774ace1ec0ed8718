#include "App/Launch/LaunchDefaultsReread.h"

#include <exception>
#include <string>

#include "Models/AppearanceSettingsResponse.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

namespace {

template <class Envelope, class Record, class Apply>
boost::asio::awaitable<void> rereadIfStillDefault(APIClient& api, LockedCache<Record>& cache, std::string path,
                                                  Apply apply)
{
    const Record defaults{};
    const auto held = cache.get();
    if (!held || !(*held == defaults))
        co_return;
    std::optional<Record> read;
    try {
        const auto body = co_await api.get(std::move(path), true);
        read = json::decodeJSON<Envelope>(body).settings;
    } catch (const std::exception&) {
        co_return;
    }
    if (cache.replaceIf(defaults, *read))
        apply(*read);
}

} // namespace

boost::asio::awaitable<void> rereadGeneralSettingsIfStillDefault(APIClient& api)
{
    co_await rereadIfStillDefault<GeneralSettingsResponse>(api, api.settingsCaches().cachedGeneralSettings,
                                                           "/settings/general", applyGeneralSettings);
}

boost::asio::awaitable<void> rereadAppearanceSettingsIfStillDefault(APIClient& api)
{
    co_await rereadIfStillDefault<AppearanceSettingsResponse>(api, api.settingsCaches().cachedAppearanceSettings,
                                                              "/settings/appearance", applyAppearanceSettings);
}

} // namespace nuvlo
