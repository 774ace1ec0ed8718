// Key events in memory. Tests play the user typing into a window with deliverKeyEvent(), and
// read the synthetic events the program posted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/KeyEvents.h"

namespace nuvlo::platform::headless {

struct PostedKeyEvent {
    KeyEvent event;
    EventTap tap;
};

class HeadlessKeyEvents final : public KeyEvents {
public:
    HeadlessKeyEvents();

    runtime::Subscription addLocalMonitor(KeyEventType type, LocalKeyMonitor monitor) override;
    bool postKeyEvent(const KeyEvent& event, EventTap tap) override;

    // Runs the event through the local monitors of its type, in the order they were installed.
    // Returns the event that reaches the window, or nothing when a monitor swallowed it.
    std::optional<KeyEvent> deliverKeyEvent(KeyEvent event);
    std::size_t localMonitorCount() const { return monitors_->size(); }

    const std::vector<PostedKeyEvent>& postedEvents() const { return posted_; }
    // Whether the system lets the program create and post events; it does by default.
    void setPostingAllowed(bool allowed) { postingAllowed_ = allowed; }
    // Plays the frontmost application: `copy` runs when a Command-C key-down is posted (it would
    // copy the selection to the pasteboard). Without one, posted keys reach nobody.
    void setCopyCommandHandler(std::function<void()> copy) { copy_ = std::move(copy); }

private:
    using Monitors = std::map<std::uint64_t, std::pair<KeyEventType, std::shared_ptr<LocalKeyMonitor>>>;

    std::shared_ptr<Monitors> monitors_;
    std::uint64_t nextId_ = 1;
    std::vector<PostedKeyEvent> posted_;
    bool postingAllowed_ = true;
    std::function<void()> copy_;
};

} // namespace nuvlo::platform::headless
