#include "Platform/Headless/HeadlessWindowServer.h"

#include "Platform/Runtime/Runtime.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"

namespace nuvlo::platform::headless {

namespace {

void collectWebViews(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<WebView>>& found)
{
    if (auto webView = std::dynamic_pointer_cast<WebView>(view))
        found.push_back(std::move(webView));
    for (const auto& subview : view->subviews())
        collectWebViews(subview, found);
}

void collectViews(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& found)
{
    found.push_back(view);
    for (const auto& subview : view->subviews())
        collectViews(subview, found);
}

double interpolate(double from, double to, double fraction) { return from + (to - from) * fraction; }

void postToMain(std::function<void()> work)
{
    if (work)
        boost::asio::post(runtime::Runtime::current().mainExecutor(), std::move(work));
}

} // namespace

std::shared_ptr<HeadlessWindow> HeadlessWindow::make(int number, const Rect& frame, const WindowStyle& style,
                                                     std::weak_ptr<HeadlessWindowServer> server)
{
    auto window = std::make_shared<HeadlessWindow>(number, frame, style, std::move(server));
    window->attachViews();
    return window;
}

HeadlessWindow::HeadlessWindow(int number, const Rect& frame, const WindowStyle& style,
                               std::weak_ptr<HeadlessWindowServer> server)
    : number_(number)
    , style_(style)
    , server_(std::move(server))
    , frame_(frame)
{
}

void HeadlessWindow::attachViews()
{
    frameView_ = std::make_shared<View>(Rect{{}, frame_.size});
    frameView_->setOwningWindow(weak_from_this());
    contentView_ = std::make_shared<View>(Rect{{}, frame_.size});
    contentView_->setAutoresizing({true, true});
    frameView_->addSubview(contentView_);
}

Rect HeadlessWindow::frame() const
{
    if (!frameTransition_.isRunning())
        return frame_;
    const double fraction = animationProgress(frameTiming_, frameTransition_.fraction());
    const Rect& a = frame_;
    const Rect& b = frameTarget_;
    return {{interpolate(a.minX(), b.minX(), fraction), interpolate(a.minY(), b.minY(), fraction)},
            {interpolate(a.size.width, b.size.width, fraction), interpolate(a.size.height, b.size.height, fraction)}};
}

void HeadlessWindow::setFrame(const Rect& frame, bool animate)
{
    endAnimation();
    setFrameNow(frame);
    animated_ = animate;
}

void HeadlessWindow::center()
{
    const auto server = server_.lock();
    const auto screen = server ? server->mainScreen() : std::nullopt;
    if (!screen)
        return;
    const auto& visible = screen->visibleFrame;
    const auto size = frame_.size;
    setFrame({{visible.origin.x + (visible.size.width - size.width) / 2, visible.origin.y + (visible.size.height - size.height) / 2},
              size},
             false);
}

void HeadlessWindow::setFrameNow(const Rect& frame)
{
    const Rect old = frame_;
    frame_ = frame;
    frameView_->setFrame({{}, frame.size});
    contentView_->setFrame({{}, frame.size});
    if (old.origin != frame.origin)
        events_.send(WindowEvent::didMove);
    if (old.size != frame.size)
        events_.send(WindowEvent::didResize);
}

runtime::Duration HeadlessWindow::animationResizeTime(const Rect& target) const
{
    // The system's pace: 0.2 s for every 150 points that an edge moves.
    const Rect current = frame();
    const double distance = std::max({std::abs(target.minX() - current.minX()), std::abs(target.minY() - current.minY()),
                                      std::abs(target.maxX() - current.maxX()), std::abs(target.maxY() - current.maxY())});
    return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(0.2 * distance / 150.0));
}

void HeadlessWindow::animateFrame(const Rect& target, runtime::Duration duration, std::function<void()> completion,
                                  AnimationTiming timing)
{
    endAnimation();
    frameTiming_ = timing;
    animated_ = true;
    if (duration <= runtime::Duration::zero()) {
        setFrameNow(target);
        postToMain(std::move(completion));
        return;
    }
    frameTarget_ = target;
    frameTransition_.begin(
        duration, [this] { setFrameNow(frameTarget_); }, std::move(completion));
}

void HeadlessWindow::stopFrameAnimation() { endAnimation(); }

void HeadlessWindow::endAnimation()
{
    if (!frameTransition_.isRunning())
        return;
    const Rect reached = frame();
    frameTransition_.end();
    setFrameNow(reached);
}

double HeadlessWindow::alphaValue() const
{
    return alpha_.value();
}

void HeadlessWindow::setAlphaValue(double alpha)
{
    alpha_.set(alpha);
}

void HeadlessWindow::animateAlpha(double alpha, runtime::Duration duration, std::function<void()> completion)
{
    alpha_.animate(alpha, duration, AnimationTiming::linear, std::move(completion));
}

bool HeadlessWindow::isVisible() const
{
    auto server = server_.lock();
    return visible_ && !(server && server->isApplicationHidden());
}

void HeadlessWindow::addWebView(std::shared_ptr<WebView> webView) { contentView_->addSubview(std::move(webView)); }

std::vector<std::shared_ptr<WebView>> HeadlessWindow::webViews() const
{
    std::vector<std::shared_ptr<WebView>> found;
    collectWebViews(contentView_, found);
    return found;
}

bool HeadlessWindow::makeFirstResponder(std::shared_ptr<View> view)
{
    if (view && view->window().get() != this)
        return false;
    firstResponder_ = view;
    return true;
}

void HeadlessWindow::setKeyEquivalentHandler(std::function<bool(const KeyEvent&)> handler)
{
    keyEquivalents_ = std::move(handler);
}

bool HeadlessWindow::performKeyEquivalent(const KeyEvent& event)
{
    auto handler = keyEquivalents_;
    return handler && handler(event);
}

void HeadlessWindow::performDrag(const MouseEvent& event) { drags_.push_back(event); }

void HeadlessWindow::movePointer(Point location) { trackPointer(location); }

void HeadlessWindow::movePointerOut() { trackPointer(std::nullopt); }

void HeadlessWindow::trackPointer(std::optional<Point> location)
{
    std::vector<std::shared_ptr<View>> views;
    collectViews(frameView_, views);
    std::vector<std::weak_ptr<View>> inside;
    for (const auto& view : views) {
        view->updateTrackingAreas();
        const bool wasInside = std::any_of(pointerInside_.begin(), pointerInside_.end(),
                                           [&](const auto& weak) { return weak.lock() == view; });
        const MouseEvent event{location ? *location : Point{}};
        const Point local = location ? view->convertFromWindow(*location) : Point{};
        const auto& areas = view->trackingAreas();
        const bool isInside = location && std::any_of(areas.begin(), areas.end(),
                                                      [&](const TrackingArea& area) { return area.rect.contains(local); });
        if (isInside) {
            inside.push_back(view);
            if (!wasInside)
                view->mouseEntered(event);
            if (std::any_of(areas.begin(), areas.end(), [](const TrackingArea& area) { return area.reportsMove; }))
                view->mouseMoved(event);
        } else if (wasInside) {
            view->mouseExited(event);
        }
    }
    pointerInside_ = std::move(inside);
}

std::shared_ptr<View> HeadlessWindow::click(Point location, int clickCount)
{
    auto hit = frameView_->hitTest(location);
    if (!hit)
        return nullptr;
    const MouseEvent event{location, clickCount};
    const bool wasKey = key_;
    // A panel that becomes key only if needed leaves that to the view it was clicked in.
    if (!wasKey && !traits_.becomesKeyOnlyIfNeeded)
        makeKeyAndOrderFront();
    if (wasKey || hit->acceptsFirstMouse(event))
        hit->mouseDown(event);
    return hit;
}

void HeadlessWindow::setAssociatedObject(const void* key, std::shared_ptr<void> object)
{
    if (object)
        associated_[key] = std::move(object);
    else
        associated_.erase(key);
}

std::shared_ptr<void> HeadlessWindow::associatedObject(const void* key) const
{
    auto found = associated_.find(key);
    return found == associated_.end() ? nullptr : found->second;
}

std::optional<Screen> HeadlessWindow::screen() const
{
    auto server = server_.lock();
    if (!server)
        return std::nullopt;
    std::optional<Screen> best;
    double bestArea = 0;
    for (const auto& candidate : server->screens()) {
        const double area = candidate.frame.intersection(frame()).area();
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

void HeadlessWindow::beginLiveResize() { events_.send(WindowEvent::willStartLiveResize); }

Size HeadlessWindow::userResize(Size proposed)
{
    const Size size = willResize_ ? willResize_(proposed) : proposed;
    const Rect current = frame();
    setFrame({{current.minX(), current.maxY() - size.height}, size}, false);
    return size;
}

void HeadlessWindow::setOccluded(bool occluded)
{
    occluded_ = occluded;
    events_.send(WindowEvent::didChangeOcclusionState);
}

void HeadlessWindow::close()
{
    if (closed_ || std::exchange(closing_, true))
        return;
    events_.send(WindowEvent::willClose);
    // A frame animation ends with its window, and its completion lets go of what it held.
    frameTransition_.end();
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
    auto window = HeadlessWindow::make(nextNumber_++, frame, style, weak_from_this());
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
