// Key events in memory. Tests play the user typing into a window with deliverKeyEvent(), or into
// this application or another one with send(), refuse the Input Monitoring permission, and read
// the synthetic events the program posted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/KeyEvents.h"

namespace nuvlo::platform::headless {

enum class KeyEventTarget { thisApplication, otherApplication };

struct PostedKeyEvent {
    KeyEvent event;
    EventTap tap;
};

class HeadlessKeyEvents final : public KeyEvents {
public:
    HeadlessKeyEvents();

    runtime::Subscription addLocalMonitor(KeyEventType type, LocalKeyMonitor monitor) override;
    std::optional<runtime::Subscription> addGlobalMonitor(KeyEventType type, GlobalKeyMonitor monitor) override;
    bool postKeyEvent(const KeyEvent& event, EventTap tap) override;

    // Runs the event through the local monitors of its type, in the order they were installed.
    // Returns the event that reaches the window, or nothing when a monitor swallowed it.
    std::optional<KeyEvent> deliverKeyEvent(KeyEvent event);
    std::size_t localMonitorCount() const { return monitors_->size(); }
    // An event typed into this application reaches the local monitors (as deliverKeyEvent); one
    // typed into another application reaches the global monitors and always goes on.
    std::optional<KeyEvent> send(KeyEvent event, KeyEventTarget target);
    // A modifier change to `modifiers`, sent the same way.
    void sendFlagsChanged(KeyModifiers modifiers, KeyEventTarget target);
    std::size_t globalMonitorCount() const { return globalMonitors_->size(); }
    // Granted unless a test refuses it; refusing it leaves installed global monitors in place.
    void setInputMonitoringGranted(bool granted) { inputMonitoringGranted_ = granted; }

    const std::vector<PostedKeyEvent>& postedEvents() const { return posted_; }
    // Whether the system lets the program create and post events; it does by default.
    void setPostingAllowed(bool allowed) { postingAllowed_ = allowed; }
    // Plays the frontmost application: `copy` runs when a Command-C key-down is posted (it would
    // copy the selection to the pasteboard). Without one, posted keys reach nobody.
    void setCopyCommandHandler(std::function<void()> copy) { copy_ = std::move(copy); }

private:
    using Monitors = std::map<std::uint64_t, std::pair<KeyEventType, std::shared_ptr<LocalKeyMonitor>>>;

    using GlobalMonitors = std::map<std::uint64_t, std::pair<KeyEventType, std::shared_ptr<GlobalKeyMonitor>>>;

    std::shared_ptr<Monitors> monitors_;
    std::shared_ptr<GlobalMonitors> globalMonitors_;
    bool inputMonitoringGranted_ = true;
    std::uint64_t nextId_ = 1;
    std::vector<PostedKeyEvent> posted_;
    bool postingAllowed_ = true;
    std::function<void()> copy_;
};

} // namespace nuvlo::platform::headless
