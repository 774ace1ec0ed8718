#include "Services/Settings/TranscriptionWidgetGeometry.h"

#include <cmath>
#include <functional>
#include <stdexcept>

#include <fmt/format.h>

#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

namespace {

constexpr const char* kTranscriptionSettingsPath = "/settings/transcription";

// Read, change one field, write back; the cache holds what was read until the write is accepted.
boost::asio::awaitable<void> changeRecord(APIClient& client, std::function<void(TranscriptionSettings&)> change)
{
    auto& caches = client.settingsCaches();
    const auto turn = co_await caches.transcriptionWidgetUpdates.wait();
    auto record = json::decodeJSON<TranscriptionSettingsResponse>(co_await client.get(kTranscriptionSettingsPath)).settings;
    caches.cachedTranscriptionSettings.replace(record);
    change(record);
    co_await client.put(kTranscriptionSettingsPath, json::encodeJSON(record));
    caches.cachedTranscriptionSettings.replace(std::move(record));
}

double finiteCoordinate(double value, const char* name)
{
    if (!std::isfinite(value))
        throw std::invalid_argument(fmt::format("widget position {} {} is not finite", name, value));
    return value;
}

} // namespace

boost::asio::awaitable<void> updateTranscriptionWidgetMinimizedState(APIClient& client, bool minimized)
{
    co_await changeRecord(client, [minimized](TranscriptionSettings& record) { record.isWidgetMinimized = minimized; });
}

boost::asio::awaitable<void> updateTranscriptionWidgetSize(APIClient& client, double width, double height)
{
    const auto size = WidgetSize::fromPlatformSize(width, height);
    co_await changeRecord(client, [size](TranscriptionSettings& record) { record.widgetSize = size; });
}

boost::asio::awaitable<void> updateTranscriptionWidgetPosition(APIClient& client, double x, double y,
                                                               std::int64_t screenID)
{
    const WidgetPosition position{finiteCoordinate(x, "x"), finiteCoordinate(y, "y"), screenID};
    co_await changeRecord(client, [position](TranscriptionSettings& record) { record.widgetPosition = position; });
}

} // namespace nuvlo
