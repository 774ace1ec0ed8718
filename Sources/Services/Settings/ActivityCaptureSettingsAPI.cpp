#include "Services/Settings/ActivityCaptureSettingsAPI.h"

#include "Models/ActivityCaptureSettingsGetResponse.h"
#include "Models/ActivityCaptureSettingsUpdate.h"
#include "Models/ActivityCaptureSettingsUpdateResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/BackendAvailability.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

constexpr const char* kActivityCaptureSettingsPath = "/settings/activity-capture";

boost::asio::awaitable<ActivityCaptureSettingsData> update(APIClient& client, ActivityCaptureSettingsUpdate change)
{
    requireAvailableBackend(client);
    auto body = json::encodeJSON(change, json::KeyEncodingStrategy::convertToSnakeCase);
    const auto answer = co_await client.put(kActivityCaptureSettingsPath, std::move(body));
    co_return json::decodeJSON<ActivityCaptureSettingsUpdateResponse>(answer).updatedSettings;
}

} // namespace

boost::asio::awaitable<ActivityCaptureSettingsData> getActivityCaptureSettings(APIClient& client)
{
    requireAvailableBackend(client);
    auto& log = DevLogger::shared();
    log.info(std::string("📤 GET request to fetch Activity Capture settings: ") + kActivityCaptureSettingsPath, "APIClient");
    try {
        co_return json::decodeJSON<ActivityCaptureSettingsGetResponse>(co_await client.get(kActivityCaptureSettingsPath)).settings;
    } catch (const std::exception& error) {
        log.error("❌ Failed to fetch Activity Capture settings: " + LogRedactor::text(error.what()), "APIClient");
        throw;
    }
}

boost::asio::awaitable<ActivityCaptureSettingsData> updateActivityCaptureExcludedBundleIds(APIClient& client,
                                                                                         std::vector<std::string> bundleIds)
{
    ActivityCaptureSettingsUpdate change;
    change.excludedBundleIds = std::move(bundleIds);
    co_return co_await update(client, std::move(change));
}

boost::asio::awaitable<ActivityCaptureSettingsData> updateActivityCaptureStartAtStartup(APIClient& client, bool enabled)
{
    ActivityCaptureSettingsUpdate change;
    change.startAtStartup = enabled;
    co_return co_await update(client, std::move(change));
}

boost::asio::awaitable<ActivityCaptureSettingsData> updateActivityCaptureSettings(APIClient& client,
                                                                                ActivityCaptureSettingsUpdate change)
{
    requireAvailableBackend(client);
    auto& log = DevLogger::shared();
    log.info(std::string("📤 PUT request to update Activity Capture settings: ") + kActivityCaptureSettingsPath, "APIClient");
    try {
        co_return co_await update(client, std::move(change));
    } catch (const std::exception& error) {
        log.error("❌ Failed to update Activity Capture settings: " + LogRedactor::text(error.what()), "APIClient");
        throw;
    }
}

} // namespace nuvlo
