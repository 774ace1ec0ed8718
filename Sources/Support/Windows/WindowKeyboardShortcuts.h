// The standard keys of a web window: Command-W closes it at once (without asking), or runs the
// window's own close action, and Command-M miniaturises it, whatever other modifiers are held.
// Keys for other windows pass untouched.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/KeyEvents.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class WindowKeyboardShortcuts {
public:
    // Installs the key monitor at once; it goes with cleanup() or this object.
    explicit WindowKeyboardShortcuts(const std::shared_ptr<platform::Window>& window,
                                     std::function<void()> closeAction = {});

    void cleanup() { localKeyMonitor_.cancel(); }
    bool isInstalled() const { return localKeyMonitor_.isActive(); }

private:
    std::optional<platform::KeyEvent> handle(const platform::KeyEvent& event);

    std::weak_ptr<platform::Window> window_;
    std::function<void()> closeAction_;
    runtime::Subscription localKeyMonitor_;
};

} // namespace nuvlo
