// The one rule of a window that shows a page. Every close path (the close button, Command-W, the
// page's own close, the owner's dismiss, the quit) ends in the window's own close, so the window
// server lists it no more; that close ends, once and at once, everything the page started:
// `onClose` runs inside it, whoever still holds the page, and the window's ticket stops being
// current, so a pending step that carries it answers nothing. A closing window is never shown
// again: its owner builds a new one, also while a close the page asked for waits for its turn.
// The quit closes every window still open. Main thread only.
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
    // open before, or closing, is closed first.
    void open(std::shared_ptr<platform::Window> window, std::function<void()> onClose);
    // The page's close, the owner's dismiss, the quit: the window's own close, now (a close
    // waiting for its turn included). Nothing once closed.
    void close();
    // The page's own close or minimise, asked from inside its message: the window goes on the next
    // turn, after the message's handling has returned. A closing window is closing from now on: not
    // open, its ticket no more current. A minimise waits for its turn, and a bringForward() before
    // it keeps the window up.
    void closeOnNextTurn();
    void miniaturizeOnNextTurn();
    // De-miniaturises, makes key and orders front, dropping a minimise still waiting. Nothing
    // unless open.
    void bringForward();

    // The window while open; none once its close begins.
    const std::shared_ptr<platform::Window>& window() const;
    bool isOpen() const { return window_ && !closing_; }
    // A close the page asked for waits for its turn.
    bool isClosing() const { return window_ && closing_; }
    // Current from open() until the window's close begins.
    runtime::SessionTicket ticket() const { return life_.current(); }

    // The quit: closes every window open in a host.
    static void closeAll();

private:
    void windowWillClose();
    // Runs `step` on the next turn unless another step, a bringForward() or the close comes first.
    void onNextTurn(void (PageWindowHost::*step)());
    void miniaturizeNow();

    std::shared_ptr<platform::Window> window_;
    bool closing_ = false;
    std::function<void()> onClose_;
    runtime::Subscription closeWatch_;
    runtime::SessionGuard life_;
    runtime::SessionGuard nextTurn_;
};

} // namespace nuvlo
