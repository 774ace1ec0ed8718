#include "App/Transcription/TranscriptionDragAreaView.h"

#include <algorithm>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/WebView/PageFunctionCalls.h"

namespace nuvlo {

namespace {

boost::asio::awaitable<void> evaluate(std::shared_ptr<platform::WebView> webView, std::string script)
{
    try {
        co_await evaluateInPage(std::move(webView), std::move(script));
    } catch (const std::exception&) {
        // A page without a hover listener loses nothing.
    }
}

} // namespace

TranscriptionDragAreaView::TranscriptionDragAreaView(const std::shared_ptr<platform::WebView>& webView)
    : View(webView->bounds())
    , webView_(webView)
{
    setAutoresizing({true, true});
}

std::optional<platform::Rect> TranscriptionDragAreaView::compactBubbleRect(platform::Size bounds)
{
    if (bounds.width > compactWidthLimit)
        return std::nullopt;
    return platform::Rect{{(bounds.width - compactBubbleSize.width) / 2, (bounds.height - compactBubbleSize.height) / 2},
                          compactBubbleSize};
}

bool TranscriptionDragAreaView::takesClick(platform::Size bounds, platform::Point point)
{
    if (point.x < 0 || point.y < 0 || point.x > bounds.width || point.y > bounds.height)
        return false;
    const auto bubble = compactBubbleRect(bounds);
    if (!bubble)
        return point.y <= std::min(bounds.height, 32.0) && point.x >= 112 && point.x <= bounds.width - 72;
    if (!bubble->contains(point))
        return true;
    const double dx = point.x - bubble->minX();
    const double dy = point.y - bubble->minY();
    if (dx <= 40)
        return dy > 24 && dy < 41;
    if (dx < 90)
        return true;
    return dy > 24 && dy < 35;
}

platform::Point TranscriptionDragAreaView::flipped(platform::Point point) const
{
    return {point.x, bounds().size.height - point.y};
}

bool TranscriptionDragAreaView::isHit(platform::Point point) const
{
    return takesClick(bounds().size, flipped(point));
}

void TranscriptionDragAreaView::mouseDown(const platform::MouseEvent& event)
{
    auto window = this->window();
    if (!window)
        return;
    window->makeKeyAndOrderFront();
    window->performDrag(event);
}

void TranscriptionDragAreaView::updateTrackingAreas()
{
    removeAllTrackingAreas();
    addTrackingArea({bounds(), true, true, true});
}

void TranscriptionDragAreaView::updateHover(const platform::MouseEvent& event)
{
    const auto bubble = compactBubbleRect(bounds().size);
    setHovered(bubble && bubble->contains(flipped(convertFromWindow(event.locationInWindow))));
}

void TranscriptionDragAreaView::mouseExited(const platform::MouseEvent&) { setHovered(false); }

void TranscriptionDragAreaView::setHovered(bool hovered)
{
    if (hovered == isCompactContentHovered_)
        return;
    isCompactContentHovered_ = hovered;
    auto webView = webView_.lock();
    if (!webView)
        return;
    std::string script = "window.dispatchEvent(new CustomEvent('nuvloTranscriptionNativeHover', { detail: ";
    script += hovered ? "true" : "false";
    script += " }));";
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(), evaluate(std::move(webView), std::move(script)),
                          boost::asio::detached);
}

} // namespace nuvlo
