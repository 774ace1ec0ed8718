// Knows which pages are open: hosts register while their window is open, and every registered
// host that still lives is asked to refresh when the appearance changes ("aestheticSystemUpdated").
// Hosts are held weakly. Main thread only.
#pragma once

#include <map>
#include <memory>

#include "Platform/Runtime/Subscription.h"
#include "Support/Appearance/AppearanceRefreshable.h"

namespace nuvlo::platform {
class NotificationCenter;
}

namespace nuvlo {

class AppearanceRefreshCoordinator {
public:
    // Observes the notifications of `notifications`.
    explicit AppearanceRefreshCoordinator(std::shared_ptr<platform::NotificationCenter> notifications);

    // The process's coordinator, made on first use and never destroyed. It observes the installed
    // platform's notification centre, and moves to a new one, forgetting its hosts, when another
    // platform is installed.
    static AppearanceRefreshCoordinator& shared();

    // Keeps one entry per host and refreshes the host at once.
    void registerHost(const std::shared_ptr<AppearanceRefreshable>& host);
    void unregisterHost(const AppearanceRefreshable& host);
    std::size_t hostCount() const { return hosts_.size(); }

    // Refreshes every host that still lives and forgets the others.
    void refreshAll();

private:
    void observe(const std::shared_ptr<platform::NotificationCenter>& notifications);
    void followInstalledPlatform();

    std::map<const AppearanceRefreshable*, std::weak_ptr<AppearanceRefreshable>> hosts_;
    std::weak_ptr<platform::NotificationCenter> observed_;
    runtime::Subscription notificationObserver_;
};

} // namespace nuvlo
