#include "Services/Preferences/APIKeyPreferenceManager.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/SystemLog.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/AuthSettingsAPI.h"

namespace nuvlo {

namespace {

platform::SystemLogger preferenceLog()
{
    return {platform::environment().systemLog, "com.nuvlo.client", "APIKeyPreferenceManager"};
}

APIKeyPreference normalised(APIKeyPreference preference)
{
    return isNuvloCloudAlias(preference) ? APIKeyPreference::useNuvloCloud : preference;
}

std::string raw(APIKeyPreference preference) { return std::string(rawValue(preference)); }

} // namespace

APIKeyPreferenceManager& APIKeyPreferenceManager::shared()
{
    static const auto manager = make(APIClient::shared());
    return *manager;
}

std::shared_ptr<APIKeyPreferenceManager> APIKeyPreferenceManager::make(APIClient& client)
{
    std::shared_ptr<APIKeyPreferenceManager> manager(new APIKeyPreferenceManager(client));
    manager->tasks_.spawn("loadPreference", [](std::shared_ptr<APIKeyPreferenceManager> self) -> boost::asio::awaitable<void> {
        co_await self->loadPreference();
    }(manager));
    return manager;
}

APIKeyPreferenceManager::APIKeyPreferenceManager(APIClient& client)
    : client_(client)
{
}

boost::asio::awaitable<void> APIKeyPreferenceManager::loadPreference()
{
    const auto setsBefore = sets_;
    std::optional<AuthSettingsResponse> answer;
    try {
        answer = co_await getAuthSettings(client_);
    } catch (const std::exception& error) {
        preferenceLog().error(std::string("Failed to load the API key preference from the backend: ") + error.what());
    }
    if (answer) {
        const auto loaded = apiKeyPreferenceFromRaw(answer->apiKeyPreference);
        if (!loaded) {
            preferenceLog().error("Unknown API key preference '" + answer->apiKeyPreference + "' from the backend; using the default");
        } else if (sets_ != setsBefore) {
            preferenceLog().debug("Loaded API key preference " + raw(*loaded) + " ignored: a newer one was set meanwhile");
        } else {
            preference.set(normalised(*loaded));
            preferenceLog().debug("Loaded API key preference " + raw(*loaded) + ", using " + raw(preference.get()));
        }
    }
    isLoaded.set(true);
}

void APIKeyPreferenceManager::setPreference(APIKeyPreference value)
{
    const auto previous = preference.get();
    ++sets_;
    preference.set(normalised(value));
    preferenceLog().info("API key preference changed from " + raw(previous) + " to " + raw(preference.get()));
    tasks_.spawn("syncPreferenceToBackend", [](std::shared_ptr<APIKeyPreferenceManager> self) -> boost::asio::awaitable<void> {
        co_await self->syncPreferenceToBackend();
    }(shared_from_this()));
}

boost::asio::awaitable<void> APIKeyPreferenceManager::syncPreferenceToBackend()
{
    const auto value = raw(preference.get());
    // A named record: g++ 12 destroys a braced temporary argument of a coroutine twice.
    AuthSettingsUpdate update;
    update.apiKeyPreference = value;
    try {
        co_await updateAuthSettings(client_, update);
        preferenceLog().debug("API key preference " + value + " sent to the backend");
    } catch (const std::exception& error) {
        preferenceLog().error(std::string("Failed to send the API key preference to the backend: ") + error.what());
    }
}

} // namespace nuvlo
