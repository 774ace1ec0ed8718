#include "Services/Settings/BehaviorSettingsAPI.h"

#include "Models/BehaviorSettingsUpdateResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

boost::asio::awaitable<BehaviorSettings> updateBehaviorFlag(APIClient& client, std::string key, bool value)
{
    boost::json::object change;
    change[key] = value;
    auto body = json::write(change);
    const auto answer = co_await client.put("/settings/behavior", std::move(body));
    auto updated = json::decodeJSON<BehaviorSettingsUpdateResponse>(answer).updatedSettings;
    client.settingsCaches().cachedBehaviorSettings.replace(updated);
    co_return updated;
}

} // namespace nuvlo
