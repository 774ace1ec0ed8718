#include "App/VoiceMode/VoiceOutputRouteMonitor.h"

#include "App/VoiceMode/VoiceOutputRouteDetector.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/UserDefaults.h"

namespace nuvlo {

VoiceOutputRoute VoiceOutputRouteMonitor::resolvedRoute()
{
    const auto stored = platform::environment().userDefaults->standard()->string(overrideKey);
    if (stored == "headphones")
        return VoiceOutputRoute::headphones;
    if (stored == "speaker")
        return VoiceOutputRoute::speaker;
    return VoiceOutputRouteDetector::detectedRoute();
}

void VoiceOutputRouteMonitor::start()
{
    stop();
    effectiveRoute_ = resolvedRoute();
    task_ = tasks_.spawn("voice route poll", poll(weak_from_this()));
}

void VoiceOutputRouteMonitor::stop()
{
    if (auto task = std::exchange(task_, std::nullopt))
        tasks_.cancel(*task);
}

void VoiceOutputRouteMonitor::refresh()
{
    const auto route = resolvedRoute();
    if (route == effectiveRoute_)
        return;
    effectiveRoute_ = route;
    if (auto handler = onChange)
        handler(route);
}

boost::asio::awaitable<void> VoiceOutputRouteMonitor::poll(std::weak_ptr<VoiceOutputRouteMonitor> weak)
{
    while (true) {
        if (!co_await runtime::sleepFor(pollInterval))
            co_return;
        auto self = weak.lock();
        if (!self)
            co_return;
        self->refresh();
    }
}

} // namespace nuvlo
