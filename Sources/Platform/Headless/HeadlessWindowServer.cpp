#include "Platform/Headless/HeadlessWindowServer.h"

#include <algorithm>

namespace nuvlo::platform::headless {

HeadlessWindow::HeadlessWindow(int number, const Rect& frame, const WindowStyle& style,
                               std::weak_ptr<HeadlessWindowServer> server)
    : number_(number)
    , style_(style)
    , server_(std::move(server))
    , frame_(frame)
{
}

void HeadlessWindow::setFrame(const Rect& frame, bool animate)
{
    frame_ = frame;
    animated_ = animate;
}

std::optional<Screen> HeadlessWindow::screen() const
{
    auto server = server_.lock();
    if (!server)
        return std::nullopt;
    std::optional<Screen> best;
    double bestArea = 0;
    for (const auto& candidate : server->screens()) {
        const double area = candidate.frame.intersection(frame_).area();
        if (area > bestArea) {
            best = candidate;
            bestArea = area;
        }
    }
    return best;
}

void HeadlessWindow::orderFront()
{
    if (closed_)
        return;
    visible_ = true;
}

void HeadlessWindow::makeKeyAndOrderFront()
{
    orderFront();
    if (closed_ || !style_.canBecomeKey || key_)
        return;
    if (auto server = server_.lock())
        server->windowBecameKey(*this);
    key_ = true;
    main_ = style_.canBecomeMain;
    events_.send(WindowEvent::didBecomeKey);
}

void HeadlessWindow::resignKey()
{
    if (!key_)
        return;
    key_ = false;
    main_ = false;
    events_.send(WindowEvent::didResignKey);
}

void HeadlessWindow::orderOut()
{
    visible_ = false;
    resignKey();
}

void HeadlessWindow::miniaturize()
{
    if (closed_ || miniaturized_)
        return;
    miniaturized_ = true;
    visible_ = false;
    resignKey();
    events_.send(WindowEvent::didMiniaturize);
}

void HeadlessWindow::deminiaturize()
{
    if (!miniaturized_)
        return;
    miniaturized_ = false;
    visible_ = true;
    events_.send(WindowEvent::didDeminiaturize);
}

void HeadlessWindow::setOccluded(bool occluded)
{
    occluded_ = occluded;
    events_.send(WindowEvent::didChangeOcclusionState);
}

void HeadlessWindow::close()
{
    if (closed_)
        return;
    events_.send(WindowEvent::willClose);
    resignKey();
    closed_ = true;
    visible_ = false;
    if (auto server = server_.lock())
        server->windowClosed(*this);
}

bool HeadlessWindow::performClose()
{
    if (closed_ || (shouldClose_ && !shouldClose_()))
        return false;
    close();
    return true;
}

runtime::Subscription HeadlessWindow::observe(std::function<void(WindowEvent)> handler)
{
    return events_.subscribe(std::move(handler));
}

HeadlessWindowServer::HeadlessWindowServer()
    : screens_{Screen{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}}
{
}

std::shared_ptr<Window> HeadlessWindowServer::makeWindow(const Rect& frame, const WindowStyle& style)
{
    auto window = std::make_shared<HeadlessWindow>(nextNumber_++, frame, style, weak_from_this());
    windows_.push_back(window);
    return window;
}

std::vector<std::shared_ptr<Window>> HeadlessWindowServer::windows() const
{
    return {windows_.begin(), windows_.end()};
}

std::shared_ptr<Window> HeadlessWindowServer::keyWindow() const
{
    for (const auto& window : windows_)
        if (window->isKeyWindow())
            return window;
    return nullptr;
}

std::optional<Screen> HeadlessWindowServer::mainScreen() const
{
    if (auto key = keyWindow())
        if (auto screen = key->screen())
            return screen;
    if (screens_.empty())
        return std::nullopt;
    return screens_.front();
}

std::shared_ptr<HeadlessWindow> HeadlessWindowServer::window(int windowNumber) const
{
    for (const auto& window : windows_)
        if (window->windowNumber() == windowNumber)
            return window;
    return nullptr;
}

void HeadlessWindowServer::windowBecameKey(const HeadlessWindow& window)
{
    for (const auto& other : windows_)
        if (other.get() != &window)
            other->resignKey();
}

void HeadlessWindowServer::windowClosed(const HeadlessWindow& window)
{
    std::erase_if(windows_, [&window](const auto& entry) { return entry.get() == &window; });
}

} // namespace nuvlo::platform::headless
