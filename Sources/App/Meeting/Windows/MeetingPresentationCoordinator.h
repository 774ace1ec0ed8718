// Where the meeting interface is visible: its standalone window and the board's meetings tab, and
// who hears of changes. Every assignment of either flag notifies, also when the value stays the
// same. Main thread only.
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

    bool isStandaloneVisible() const { return standaloneVisible_; }
    bool isBoardVisible() const { return boardVisible_; }
    void setStandaloneVisible(bool visible);
    void setBoardVisible(bool visible);

    std::map<std::string, std::function<void()>> observers;
    // The board's copy of the meeting page, while it has one.
    std::weak_ptr<MeetingAssistantEmbeddedHost> activeEmbeddedHost;

    void notifyObservers() const;

private:
    bool standaloneVisible_ = false;
    bool boardVisible_ = false;
};

} // namespace nuvlo
