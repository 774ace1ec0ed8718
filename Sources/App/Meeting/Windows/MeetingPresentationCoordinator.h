// Where the meeting interface is visible: its standalone window and the board's meetings tab, and
// who hears of changes. Each writer calls notifyObservers() after a change. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace nuvlo {

class MeetingAssistantEmbeddedHost;

class MeetingPresentationCoordinator {
public:
    static MeetingPresentationCoordinator& shared();

    bool isStandaloneVisible = false;
    bool isBoardVisible = false;
    std::map<std::string, std::function<void()>> observers;
    // The board's copy of the meeting page, while it has one.
    std::weak_ptr<MeetingAssistantEmbeddedHost> activeEmbeddedHost;

    void notifyObservers() const;
};

} // namespace nuvlo
