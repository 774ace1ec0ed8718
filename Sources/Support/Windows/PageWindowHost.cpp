#include "Support/Windows/PageWindowHost.h"

#include "Platform/Window.h"

namespace nuvlo {

PageWindowHost::~PageWindowHost() { closeWatch_.cancel(); }

void PageWindowHost::open(std::shared_ptr<platform::Window> window, std::function<void()> onClose)
{
    close();
    window_ = std::move(window);
    onClose_ = std::move(onClose);
    life_.begin();
    closeWatch_ = window_->observe([this](platform::WindowEvent event) {
        if (event == platform::WindowEvent::willClose)
            windowWillClose();
    });
}

void PageWindowHost::close()
{
    // The window's close comes back through windowWillClose.
    if (const auto window = window_)
        window->close();
}

void PageWindowHost::windowWillClose()
{
    if (!window_)
        return;
    window_.reset();
    life_.end();
    closeWatch_.cancel();
    // May release the owner, and this host with it: nothing of it is touched after.
    if (const auto ending = std::exchange(onClose_, {}))
        ending();
}

} // namespace nuvlo
