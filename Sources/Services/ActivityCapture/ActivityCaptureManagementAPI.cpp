#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"

#include <fmt/format.h>

#include "Models/UpdateCleanupSettingsRequest.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/BackendAvailability.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

constexpr const char* kStatsPath = "/api/v1/capture-management/stats";
constexpr const char* kCleanupPath = "/api/v1/capture-management/settings";

struct ActivityProcessingStartData {
    ActivityProcessingProgressResponse progress;

    static constexpr auto fields() { return json::fields(json::required("progress", &ActivityProcessingStartData::progress)); }
};

struct ActivityProcessingStartResponse {
    ActivityProcessingStartData data;

    static constexpr auto fields() { return json::fields(json::required("data", &ActivityProcessingStartResponse::data)); }
};

struct ActivityProcessingCancelData {
    bool cancelRequested = false;

    static constexpr auto fields()
    {
        return json::fields(json::required("cancel_requested", &ActivityProcessingCancelData::cancelRequested));
    }
};

struct ActivityProcessingCancelResponse {
    ActivityProcessingCancelData data;

    static constexpr auto fields() { return json::fields(json::required("data", &ActivityProcessingCancelResponse::data)); }
};

// The texts one logging operation writes around its answer.
struct ExchangeLines {
    std::string_view request;  // "{}" is the path
    std::string_view received;
    std::string_view decodingFailed;
};

// `failureLine`'s "{}" is the decoder's description.
template <class Response>
Response decodeLogged(const APIClient& client, const std::string& answer, std::string_view failureLine)
{
    try {
        return json::decodeJSON<Response>(answer);
    } catch (const json::DecodingError& error) {
        client.logger().error(fmt::format(fmt::runtime(failureLine), error.what()));
        throw APIError::decodingFailed(error.what());
    }
}

template <class Response>
boost::asio::awaitable<Response> getLogged(APIClient& client, std::string path, ExchangeLines lines)
{
    requireAvailableBackend(client);
    client.logger().info(fmt::format(fmt::runtime(lines.request), path));
    const auto answer = co_await client.get(std::move(path));
    auto response = decodeLogged<Response>(client, answer, lines.decodingFailed);
    client.logger().info(lines.received);
    co_return response;
}

struct TestCaptureRequest {
    std::string imagePath;
    std::string appName;
    std::string windowTitle;
    std::string captureType = "manual_test";

    static constexpr auto fields()
    {
        using T = TestCaptureRequest;
        return json::fields(json::required("image_path", &T::imagePath), json::required("app_name", &T::appName),
                            json::required("window_title", &T::windowTitle),
                            json::required("capture_type", &T::captureType));
    }
};

} // namespace

boost::asio::awaitable<ActivityCaptureStatusResponse> fetchActivityCaptureStatus(APIClient& client)
{
    return getLogged<ActivityCaptureStatusResponse>(
        client, "/activity-capture/status",
        {"📤 GET request for activity capture status: {}", "📥 Received activity capture status.",
         "❌ Failed to decode ActivityCaptureStatusResponse: {}"});
}

boost::asio::awaitable<CaptureStatsResponse> fetchCaptureStats(APIClient& client)
{
    return getLogged<CaptureStatsResponse>(client, kStatsPath,
                                           {"📤 GET request for capture stats: {}", "📥 Received capture stats.",
                                            "❌ Failed to decode CaptureStatsResponse: {}"});
}

boost::asio::awaitable<CleanupSettingsResponse> fetchCleanupSettings(APIClient& client)
{
    return getLogged<CleanupSettingsResponse>(client, kCleanupPath,
                                              {"📤 GET request for cleanup settings: {}", "📥 Received cleanup settings.",
                                               "❌ Failed to decode CleanupSettingsResponse: {}"});
}

boost::asio::awaitable<CleanupSettingsResponse> updateCleanupSettings(APIClient& client, bool autoCleanupEnabled,
                                                                      std::int64_t retentionDays,
                                                                      std::optional<std::int64_t> cleanupHour,
                                                                      std::optional<std::int64_t> cleanupMinute)
{
    requireAvailableBackend(client);
    client.logger().info(fmt::format("📤 POST request to update cleanup settings: {}", kCleanupPath));
    const UpdateCleanupSettingsRequest request{autoCleanupEnabled, retentionDays, cleanupHour, cleanupMinute};
    const auto answer = co_await client.post(kCleanupPath, json::encodeJSON(request), 120, false);
    auto settings = decodeLogged<CleanupSettingsResponse>(
        client, answer, "❌ Failed to decode CleanupSettingsResponse after update: {}");
    client.logger().info("📥 Successfully updated cleanup settings.");
    co_return settings;
}

boost::asio::awaitable<ClearCapturesResponse> clearAllCaptures(APIClient& client)
{
    constexpr const char* path = "/api/v1/capture-management/clear-all";
    requireAvailableBackend(client);
    client.logger().info(fmt::format("📤 POST request to clear all captures: {}", path));
    const auto answer = co_await client.post(path, "", 120, false);
    auto cleared = decodeLogged<ClearCapturesResponse>(
        client, answer, "❌ Failed to decode ClearCapturesResponse after clear all: {}");
    client.logger().info("📥 Successfully cleared all captures: " + LogRedactor::text(cleared.message));
    co_return cleared;
}

boost::asio::awaitable<ActivityProcessingProgressResponse> startActivityCaptureProcessing(APIClient& client)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.post("/activity-capture/processing/process-now", "", 120, false);
    co_return json::decodeJSON<ActivityProcessingStartResponse>(answer).data.progress;
}

boost::asio::awaitable<ActivityProcessingProgressResponse> getActivityCaptureProcessingProgress(APIClient& client)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.get("/activity-capture/processing/progress");
    co_return json::decodeJSON<ActivityProcessingProgressResponse>(answer);
}

boost::asio::awaitable<bool> cancelActivityCaptureProcessing(APIClient& client)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.post("/activity-capture/processing/cancel", "", 120, false);
    co_return json::decodeJSON<ActivityProcessingCancelResponse>(answer).data.cancelRequested;
}

boost::asio::awaitable<ClearBacklogResponse> clearActivityCaptureBacklog(APIClient& client)
{
    // The post waits for the backend while it warms up.
    const auto answer = co_await client.post("/activity-capture/processing/clear-backlog", "", 120, false);
    co_return json::decodeJSON<ClearBacklogResponse>(answer);
}

boost::asio::awaitable<void> processTestCapture(APIClient& client, std::string imagePath, std::string appName,
                                                std::string windowTitle)
{
    // The post waits for the backend while it warms up.
    const TestCaptureRequest request{std::move(imagePath), std::move(appName), std::move(windowTitle)};
    auto body = json::encodeJSON(request);
    co_await client.post("/capture/process", std::move(body), 120, false);
}

} // namespace nuvlo
