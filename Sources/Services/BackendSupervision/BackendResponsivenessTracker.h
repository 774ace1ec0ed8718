// Decides, one health probe at a time, when a silent backend is offered a restart and when it is
// restarted automatically. Times are seconds of the monotonic clock.
#pragma once

#include <optional>
#include <vector>

namespace nuvlo {

struct BackendResponsivenessTracker {
    struct Event {
        enum class Kind { offerRestart, restartAutomatically, answeredAfterOffer };
        Kind kind;
        double unresponsiveSeconds = 0;
        bool operator==(const Event&) const = default;
    };

    double offerAfterSeconds = 15;
    double restartAfterSeconds = 60;
    double reofferAfterSeconds = 300;
    int maxAutomaticRestarts = 3;
    double automaticRestartWindowSeconds = 600;

    bool hasBeenHealthy = false;
    std::optional<double> unresponsiveSince;
    std::optional<double> lastOfferAt;
    std::vector<double> automaticRestartTimes;

    std::optional<Event> record(bool isHealthy, double now);
    bool automaticRestartIsAllowed(double at) const;
    // The backend answers again (or was restarted): the current silence is over.
    void clearSilence();

private:
    void forgetRestartsOutsideWindow(double now);
};

} // namespace nuvlo
