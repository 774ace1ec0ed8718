#include "App/Conversation/ConversationPresentationCoordinator.h"

#include "Support/UUIDText.h"

namespace nuvlo {

ConversationPresentationCoordinator& ConversationPresentationCoordinator::shared()
{
    static auto* const coordinator = new ConversationPresentationCoordinator();
    return *coordinator;
}

void ConversationPresentationCoordinator::standaloneDidBecomeVisible()
{
    if (globalStandaloneLease)
        return;
    auto lease = newUUIDText();
    standaloneLeases.insert(lease);
    notifyObservers();
    globalStandaloneLease = std::move(lease);
}

void ConversationPresentationCoordinator::standaloneDidDismiss()
{
    if (!globalStandaloneLease)
        return;
    const auto lease = *globalStandaloneLease;
    releaseStandaloneLease(lease);
    globalStandaloneLease.reset();
}

void ConversationPresentationCoordinator::releaseStandaloneLease(const std::string& lease)
{
    if (standaloneLeases.erase(lease))
        notifyObservers();
}

void ConversationPresentationCoordinator::notifyObservers() const
{
    // An observer may change the map while it runs.
    const auto callbacks = observers;
    for (const auto& [id, callback] : callbacks)
        if (callback)
            callback();
}

} // namespace nuvlo
