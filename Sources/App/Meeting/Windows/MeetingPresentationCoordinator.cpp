#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"

namespace nuvlo {

MeetingPresentationCoordinator& MeetingPresentationCoordinator::shared()
{
    static auto* const coordinator = new MeetingPresentationCoordinator();
    return *coordinator;
}

void MeetingPresentationCoordinator::setStandaloneVisible(bool visible)
{
    standaloneVisible_ = visible;
    notifyObservers();
}

void MeetingPresentationCoordinator::setBoardVisible(bool visible)
{
    boardVisible_ = visible;
    notifyObservers();
}

void MeetingPresentationCoordinator::notifyObservers() const
{
    // An observer may change the map while it runs.
    const auto callbacks = observers;
    for (const auto& [id, callback] : callbacks)
        if (callback)
            callback();
}

} // namespace nuvlo
