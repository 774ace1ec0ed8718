#include "App/Launch/StartupFeatureAutostart.h"

#include <chrono>
#include <exception>
#include <optional>

#include "App/Launch/BackendReadyWait.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Services/Settings/ActivityCaptureSettingsAPI.h"
#include "Services/Settings/BackendAvailability.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

using namespace std::chrono_literals;

const std::vector<runtime::Duration> StartupFeatureAutostart::defaultRetryDelays{2s, 5s, 10s, 20s, 30s, 30s,
                                                                                  30s, 30s, 30s, 30s, 30s, 30s};

namespace {

void logError(const std::string& message) { DevLogger::shared().error(message, "AppDelegate"); }

enum class Attempt { done, notRunningAfterStart };

boost::asio::awaitable<Attempt> attempt(const StartupFeatureAutostart::Feature& feature)
{
    const bool wanted = co_await feature.isSetToStartAtLaunch();
    if (!wanted)
        co_return Attempt::done;
    const bool running = co_await feature.isRunning();
    if (running)
        co_return Attempt::done;
    co_await feature.start();
    const bool runningNow = co_await feature.isRunning();
    co_return runningNow ? Attempt::done : Attempt::notRunningAfterStart;
}

} // namespace

StartupFeatureAutostart::Feature StartupFeatureAutostart::meetingDetection(
    APIClient& api, std::function<boost::asio::awaitable<void>()> refreshStatusItem)
{
    APIClient* client = &api;
    return {"Meeting Detection",
            [client]() -> boost::asio::awaitable<bool> {
                const auto settings = co_await getMeetingDetectionSettings(*client);
                co_return settings.enabled && settings.startAtStartup;
            },
            [client]() -> boost::asio::awaitable<bool> {
                const auto status = co_await getMeetingDetectionStatus(*client);
                co_return status.isRunning.value_or(false);
            },
            [client]() -> boost::asio::awaitable<void> { co_await startMeetingDetection(*client); },
            std::move(refreshStatusItem)};
}

StartupFeatureAutostart::Feature StartupFeatureAutostart::activityCapture(
    APIClient& api, std::function<boost::asio::awaitable<void>()> refreshStatusItem)
{
    APIClient* client = &api;
    return {"Activity Capture",
            [client]() -> boost::asio::awaitable<bool> {
                const auto settings = co_await getActivityCaptureSettings(*client);
                co_return settings.activityCaptureEnabled && settings.startAtStartup;
            },
            [client]() -> boost::asio::awaitable<bool> {
                const auto status = co_await fetchActivityCaptureStatus(*client);
                co_return status.enabled;
            },
            [client]() -> boost::asio::awaitable<void> {
                requireAvailableBackend(*client);
                co_await client->post("/activity-capture/capture/start", std::string(), 120, false);
            },
            std::move(refreshStatusItem)};
}

boost::asio::awaitable<void> StartupFeatureAutostart::run(Feature feature, std::vector<runtime::Duration> retryDelays)
{
    const std::size_t attempts = retryDelays.size() + 1;
    for (std::size_t index = 0; index < attempts; ++index) {
        const bool stop = co_await launchWorkShouldStop();
        if (stop)
            break;
        const auto number = std::to_string(index + 1);
        std::optional<Attempt> outcome;
        std::string failure;
        try {
            auto result = co_await attempt(feature);
            outcome = result;
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (outcome == Attempt::done)
            break;
        if (outcome == Attempt::notRunningAfterStart)
            logError(feature.label + " did not report running after it was asked to start (attempt " + number + ").");
        else
            logError(feature.label + " could not be started at launch (attempt " + number + "): " + failure);
        if (index + 1 == attempts) {
            logError(feature.label + " is set to start at launch but could not be confirmed running after " +
                     std::to_string(attempts) + " attempts.");
            break;
        }
        // A cancelled wait counts as elapsed; the next test sees the cancellation.
        co_await runtime::sleepFor(retryDelays[index]);
    }
    if (feature.refreshStatusItem)
        co_await feature.refreshStatusItem();
}

} // namespace nuvlo
