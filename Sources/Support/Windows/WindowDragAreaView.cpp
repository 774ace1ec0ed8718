#include "Support/Windows/WindowDragAreaView.h"

#include <algorithm>

#include "Platform/Window.h"

namespace nuvlo {

WindowDragAreaView::WindowDragAreaView(const platform::Rect& frame, double leadingInteractiveWidth,
                                       double trailingInteractiveWidth)
    : View(frame)
    , leadingInteractiveWidth_(leadingInteractiveWidth)
    , trailingInteractiveWidth_(trailingInteractiveWidth)
{
}

std::shared_ptr<WindowDragAreaView> WindowDragAreaView::installAlongTop(platform::View& view, double height,
                                                                       double leadingInteractiveWidth,
                                                                       double trailingInteractiveWidth)
{
    const auto bounds = view.bounds();
    const double y = view.isFlipped() ? 0 : bounds.size.height - height;
    auto strip = std::make_shared<WindowDragAreaView>(platform::Rect{{0, y}, {bounds.size.width, height}},
                                                      leadingInteractiveWidth, trailingInteractiveWidth);
    strip->setAutoresizing({.width = true, .pinnedToTop = true});
    view.addSubview(strip);
    return strip;
}

bool WindowDragAreaView::isHit(platform::Point point) const
{
    if (!bounds().contains(point))
        return false;
    if (interactiveRanges_)
        return std::none_of(interactiveRanges_->begin(), interactiveRanges_->end(),
                            [x = point.x](const Range& range) { return x >= range.first && x < range.second; });
    return point.x >= leadingInteractiveWidth_ && point.x < bounds().size.width - trailingInteractiveWidth_;
}

void WindowDragAreaView::mouseDown(const platform::MouseEvent& event)
{
    auto window = this->window();
    if (window)
        window->makeKeyAndOrderFront();
    if (event.clickCount == 2 && onDoubleClick_) {
        onDoubleClick_();
        return;
    }
    if (window)
        window->performDrag(event);
}

} // namespace nuvlo
