#include "Platform/Headless/HeadlessPopover.h"

namespace nuvlo::platform::headless {

void HeadlessPopover::show(const Rect& rect, const View&, RectEdge preferredEdge)
{
    if (window_)
        return;
    anchor_ = rect;
    edge_ = preferredEdge;
    const Size size = contentSize().value_or(content_ ? content_->frame().size : Size{});
    if (content_ && contentSize())
        content_->setFrame({{}, size});
    window_ = HeadlessWindow::make(0, {{rect.minX(), rect.minY() - size.height}, size},
                                   {.isPanel = true, .borderless = true}, {});
    if (content_)
        window_->contentView()->addSubview(content_);
    window_->orderFront();
}

void HeadlessPopover::close()
{
    if (!window_)
        return;
    if (content_)
        content_->removeFromSuperview();
    window_->close();
    window_.reset();
}

bool HeadlessPopover::clickOutside()
{
    if (!window_ || behavior() != PopoverBehavior::transient)
        return false;
    close();
    return true;
}

std::shared_ptr<Popover> HeadlessPopoverFactory::makePopover()
{
    return popovers_.emplace_back(std::make_shared<HeadlessPopover>());
}

} // namespace nuvlo::platform::headless
