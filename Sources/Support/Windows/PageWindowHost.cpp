#include "Support/Windows/PageWindowHost.h"

#include <algorithm>
#include <vector>

#include "Platform/Window.h"

namespace nuvlo {

namespace {

// Never released: hosts of controllers that live until the process ends still leave it.
std::vector<PageWindowHost*>& openPageWindowHosts()
{
    static auto* const hosts = new std::vector<PageWindowHost*>();
    return *hosts;
}

void forgetPageWindowHost(const PageWindowHost* host) { std::erase(openPageWindowHosts(), host); }

} // namespace

PageWindowHost::~PageWindowHost()
{
    closeWatch_.cancel();
    forgetPageWindowHost(this);
}

void PageWindowHost::closeAll()
{
    // Each close may end other hosts (an owner and its windows): the next is looked up afresh.
    auto& hosts = openPageWindowHosts();
    while (!hosts.empty()) {
        auto* const host = hosts.back();
        host->close();
        // A window that closed without telling (compared, not touched).
        if (!hosts.empty() && hosts.back() == host)
            hosts.pop_back();
    }
}

void PageWindowHost::open(std::shared_ptr<platform::Window> window, std::function<void()> onClose)
{
    close();
    window_ = std::move(window);
    onClose_ = std::move(onClose);
    life_.begin();
    openPageWindowHosts().push_back(this);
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
    forgetPageWindowHost(this);
    life_.end();
    closeWatch_.cancel();
    // May release the owner, and this host with it: nothing of it is touched after.
    if (const auto ending = std::exchange(onClose_, {}))
        ending();
}

} // namespace nuvlo
