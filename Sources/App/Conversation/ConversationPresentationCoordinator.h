// Which surface shows conversations: the floating widget holds a lease while it is on screen, and
// the board marks its conversation surface visible while it is active. The board observes the
// leases so it can tell its page that conversations are shown elsewhere. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace nuvlo {

class ConversationPresentationCoordinator {
public:
    static ConversationPresentationCoordinator& shared();

    // The widget came on screen: one lease, observers told once.
    void standaloneDidBecomeVisible();
    // The widget left the screen (hidden, miniaturised or closed).
    void standaloneDidDismiss();
    void releaseStandaloneLease(const std::string& lease);
    void notifyObservers() const;

    bool isStandaloneVisible() const { return !standaloneLeases.empty(); }

    std::set<std::string> standaloneLeases;
    std::optional<std::string> globalStandaloneLease;
    // The board sets it, notifying when it changes the value.
    bool isBoardVisible = false;
    std::map<std::string, std::function<void()>> observers;
};

} // namespace nuvlo
