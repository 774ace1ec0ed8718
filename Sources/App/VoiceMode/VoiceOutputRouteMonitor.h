// Which route the assistant's voice takes during a session: the user's stored override, else
// the detected one, polled every 2 s while watching and re-read at once on refresh(). Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "App/VoiceMode/VoiceOutputRoute.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class VoiceOutputRouteMonitor : public std::enable_shared_from_this<VoiceOutputRouteMonitor> {
public:
    static constexpr const char* overrideKey = "voiceMode.outputRouteOverride";
    static constexpr runtime::Duration pollInterval = std::chrono::seconds(2);

    // The override ("headphones" or "speaker", exactly) over the detected route.
    static VoiceOutputRoute resolvedRoute();

    VoiceOutputRoute effectiveRoute() const { return effectiveRoute_; }
    // Called when the effective route changes through polling or refresh().
    std::function<void(VoiceOutputRoute)> onChange;

    // Replaces any earlier watch; reports nothing itself.
    void start();
    void stop();
    void refresh();

private:
    static boost::asio::awaitable<void> poll(std::weak_ptr<VoiceOutputRouteMonitor> weak);

    VoiceOutputRoute effectiveRoute_ = VoiceOutputRoute::unknown;
    runtime::TaskScope tasks_{"VoiceOutputRouteMonitor"};
    std::optional<runtime::TaskId> task_;
};

} // namespace nuvlo
