#include "Services/BackendSupervision/BackendResponsivenessTracker.h"

#include <algorithm>

namespace nuvlo {

std::optional<BackendResponsivenessTracker::Event> BackendResponsivenessTracker::record(bool isHealthy, double now)
{
    if (isHealthy) {
        const bool hadOffered = lastOfferAt.has_value();
        hasBeenHealthy = true;
        clearSilence();
        if (hadOffered)
            return Event{Event::Kind::answeredAfterOffer};
        return std::nullopt;
    }
    if (!hasBeenHealthy)
        return std::nullopt;
    if (!unresponsiveSince) {
        unresponsiveSince = now;
        return std::nullopt;
    }
    const double silence = now - *unresponsiveSince;
    forgetRestartsOutsideWindow(now);
    if (silence >= restartAfterSeconds && automaticRestartIsAllowed(now)) {
        automaticRestartTimes.push_back(now);
        return Event{Event::Kind::restartAutomatically, silence};
    }
    if (silence >= offerAfterSeconds && (!lastOfferAt || now - *lastOfferAt >= reofferAfterSeconds)) {
        lastOfferAt = now;
        return Event{Event::Kind::offerRestart, silence};
    }
    return std::nullopt;
}

bool BackendResponsivenessTracker::automaticRestartIsAllowed(double at) const
{
    const auto recent = std::count_if(automaticRestartTimes.begin(), automaticRestartTimes.end(),
                                      [&](double u) { return at - u < automaticRestartWindowSeconds; });
    return recent < maxAutomaticRestarts;
}

// Times come in order, so the restarts that no longer count are the oldest: the record holds no
// more than the window's, however long the backend stays silent.
void BackendResponsivenessTracker::forgetRestartsOutsideWindow(double now)
{
    const auto firstCounting = std::find_if(automaticRestartTimes.begin(), automaticRestartTimes.end(),
                                            [&](double u) { return now - u < automaticRestartWindowSeconds; });
    automaticRestartTimes.erase(automaticRestartTimes.begin(), firstCounting);
}

void BackendResponsivenessTracker::clearSilence()
{
    unresponsiveSince.reset();
    lastOfferAt.reset();
}

} // namespace nuvlo
