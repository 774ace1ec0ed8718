#include "Support/Appearance/AppearanceRefreshCoordinator.h"

#include <string>
#include <vector>

#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo {

AppearanceRefreshCoordinator::AppearanceRefreshCoordinator(std::shared_ptr<platform::NotificationCenter> notifications)
{
    observe(notifications);
}

AppearanceRefreshCoordinator& AppearanceRefreshCoordinator::shared()
{
    static auto* const coordinator = new AppearanceRefreshCoordinator(platform::environment().notifications);
    coordinator->followInstalledPlatform();
    return *coordinator;
}

void AppearanceRefreshCoordinator::followInstalledPlatform()
{
    const auto installed = platform::environment().notifications;
    if (installed == observed_.lock())
        return;
    // A host's page lives on the platform and runtime it opened in: those of another one are never
    // refreshed again, even while something still holds them.
    hosts_.clear();
    observe(installed);
}

void AppearanceRefreshCoordinator::observe(const std::shared_ptr<platform::NotificationCenter>& notifications)
{
    observed_ = notifications;
    // The coordinator outlives its observation: the token goes with it.
    notificationObserver_ = notifications->addObserver(std::string(AestheticSystem::updatedNotification),
                                                       [this](const platform::Notification&) { refreshAll(); });
}

void AppearanceRefreshCoordinator::registerHost(const std::shared_ptr<AppearanceRefreshable>& host)
{
    hosts_.insert_or_assign(host.get(), host);
    host->refreshAppearance();
}

void AppearanceRefreshCoordinator::unregisterHost(const AppearanceRefreshable& host) { hosts_.erase(&host); }

void AppearanceRefreshCoordinator::refreshAll()
{
    const auto snapshot = hosts_;
    for (const auto& [identity, weak] : snapshot) {
        if (auto host = weak.lock()) {
            host->refreshAppearance();
            continue;
        }
        // Unless a new host took the address meanwhile.
        auto live = hosts_.find(identity);
        if (live != hosts_.end() && live->second.expired())
            hosts_.erase(live);
    }
}

} // namespace nuvlo
