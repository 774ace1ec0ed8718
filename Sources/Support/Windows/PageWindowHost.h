// The one rule of a window that shows a page. Every close path (the close button, Command-W, the
// page's own close, the owner's dismiss, the quit) ends in the window's own close, so the window
// server lists it no more; that close ends, once and at once, everything the page started:
// `onClose` runs inside it, whoever still holds the page, and the window's ticket stops being
// current, so a pending step that carries it answers nothing. A closing window is never shown
// again: its owner builds a new one. The quit closes every window still open. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Runtime/SessionGuard.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class PageWindowHost {
public:
    PageWindowHost() = default;
    // Stops watching; closes nothing (the owner's dismiss closes).
    ~PageWindowHost();
    PageWindowHost(const PageWindowHost&) = delete;
    PageWindowHost& operator=(const PageWindowHost&) = delete;

    // Takes a window just made; `onClose` runs once, inside the window's close. A window still
    // open before is closed first.
    void open(std::shared_ptr<platform::Window> window, std::function<void()> onClose);
    // The page's close, the owner's dismiss, the quit: the window's own close. Nothing once closing.
    void close();

    // The window until its close begins; none after.
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    bool isOpen() const { return window_ != nullptr; }
    // Current from open() until the window's close begins.
    runtime::SessionTicket ticket() const { return life_.current(); }

    // The quit: closes every window open in a host.
    static void closeAll();

private:
    void windowWillClose();

    std::shared_ptr<platform::Window> window_;
    std::function<void()> onClose_;
    runtime::Subscription closeWatch_;
    runtime::SessionGuard life_;
};

} // namespace nuvlo
