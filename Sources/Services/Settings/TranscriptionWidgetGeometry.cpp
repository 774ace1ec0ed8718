#include "Services/Settings/TranscriptionWidgetGeometry.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "Services/Settings/TranscriptionSettingsChange.h"

namespace nuvlo {

namespace {

double finiteCoordinate(double value, const char* name)
{
    if (!std::isfinite(value))
        throw std::invalid_argument(fmt::format("widget position {} {} is not finite", name, value));
    return value;
}

} // namespace

boost::asio::awaitable<void> updateTranscriptionWidgetMinimizedState(APIClient& client, bool minimized)
{
    co_await changeTranscriptionSettings(client, [minimized](TranscriptionSettings& record) { record.isWidgetMinimized = minimized; });
}

boost::asio::awaitable<void> updateTranscriptionWidgetSize(APIClient& client, double width, double height)
{
    const auto size = WidgetSize::fromPlatformSize(width, height);
    co_await changeTranscriptionSettings(client, [size](TranscriptionSettings& record) { record.widgetSize = size; });
}

boost::asio::awaitable<void> updateTranscriptionWidgetPosition(APIClient& client, double x, double y,
                                                               std::int64_t screenID)
{
    const WidgetPosition position{finiteCoordinate(x, "x"), finiteCoordinate(y, "y"), screenID};
    co_await changeTranscriptionSettings(client, [position](TranscriptionSettings& record) { record.widgetPosition = position; });
}

} // namespace nuvlo
