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
boost::asio::awaitable<void> rereadIfUnwritten(APIClient& api, LockedCache<Record>& cache, CacheWrite defaultsWrite,
                                               std::string path, Apply apply)
{
    if (cache.lastWrite() != defaultsWrite)
        co_return;
    std::optional<Record> read;
    try {
        const auto body = co_await api.get(std::move(path), true);
        read = json::decodeJSON<Envelope>(body).settings;
    } catch (const std::exception&) {
        co_return;
    }
    if (cache.replaceIfLastWrite(defaultsWrite, *read))
        apply(*read);
}

} // namespace

boost::asio::awaitable<void> rereadGeneralSettingsIfUnwritten(APIClient& api, CacheWrite defaultsWrite)
{
    co_await rereadIfUnwritten<GeneralSettingsResponse>(api, api.settingsCaches().cachedGeneralSettings, defaultsWrite,
                                                        "/settings/general", applyGeneralSettings);
}

boost::asio::awaitable<void> rereadAppearanceSettingsIfUnwritten(APIClient& api, CacheWrite defaultsWrite)
{
    co_await rereadIfUnwritten<AppearanceSettingsResponse>(api, api.settingsCaches().cachedAppearanceSettings,
                                                           defaultsWrite, "/settings/appearance", applyAppearanceSettings);
}

} // namespace nuvlo
