#include "Support/Windows/PageWindowHost.h"

#include <algorithm>
#include <vector>

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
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

const std::shared_ptr<platform::Window>& PageWindowHost::window() const
{
    static const std::shared_ptr<platform::Window> none;
    return isOpen() ? window_ : none;
}

void PageWindowHost::open(std::shared_ptr<platform::Window> window, std::function<void()> onClose)
{
    close();
    window_ = std::move(window);
    closing_ = false;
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

void PageWindowHost::closeOnNextTurn()
{
    if (!isOpen())
        return;
    closing_ = true;
    life_.end();
    onNextTurn(&PageWindowHost::close);
}

void PageWindowHost::miniaturizeOnNextTurn()
{
    if (isOpen())
        onNextTurn(&PageWindowHost::miniaturizeNow);
}

void PageWindowHost::miniaturizeNow()
{
    if (isOpen())
        window_->miniaturize();
}

void PageWindowHost::bringForward()
{
    if (!isOpen())
        return;
    nextTurn_.end();
    if (window_->isMiniaturized())
        window_->deminiaturize();
    window_->makeKeyAndOrderFront();
}

void PageWindowHost::onNextTurn(void (PageWindowHost::*step)())
{
    // The ticket is current only while this host lives and no later step replaced this one.
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [this, step, ticket = nextTurn_.begin()] {
        if (ticket.isCurrent())
            (this->*step)();
    });
}

void PageWindowHost::windowWillClose()
{
    if (!window_)
        return;
    window_.reset();
    closing_ = false;
    forgetPageWindowHost(this);
    life_.end();
    nextTurn_.end();
    closeWatch_.cancel();
    // May release the owner, and this host with it: nothing of it is touched after.
    if (const auto ending = std::exchange(onClose_, {}))
        ending();
}

} // namespace nuvlo
