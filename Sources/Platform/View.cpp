#include "Platform/View.h"

#include <algorithm>

#include "Platform/Headless/HeadlessAlphaFade.h"

namespace nuvlo::platform {

View::View(Rect frame)
    : frame_(frame)
{
}

View::~View() = default;

double View::alphaValue() const
{
    return alpha_ ? alpha_->value() : 1.0;
}

void View::setAlphaValue(double alpha)
{
    if (!alpha_)
        alpha_ = std::make_unique<headless::HeadlessAlphaFade>();
    alpha_->set(alpha);
}

void View::animateAlpha(double alpha, runtime::Duration duration, AnimationTiming timing,
                        std::function<void()> completion)
{
    if (!alpha_)
        alpha_ = std::make_unique<headless::HeadlessAlphaFade>();
    alpha_->animate(alpha, duration, timing, std::move(completion));
}

void View::setFrame(const Rect& frame)
{
    const double dw = frame.size.width - frame_.size.width;
    const double dh = frame.size.height - frame_.size.height;
    frame_ = frame;
    if (dw == 0 && dh == 0)
        return;
    for (const auto& subview : subviews_) {
        const auto follows = subview->autoresizing_;
        // In a flipped view the top edge is the origin's: nothing moves.
        const bool moves = follows.pinnedToTop && !flipped_;
        if (!follows.width && !follows.height && !moves)
            continue;
        Rect resized = subview->frame_;
        if (follows.width)
            resized.size.width = std::max(0.0, resized.size.width + dw);
        if (follows.height)
            resized.size.height = std::max(0.0, resized.size.height + dh);
        if (moves)
            resized.origin.y += dh;
        subview->setFrame(resized);
    }
    layout();
}

void View::addSubview(std::shared_ptr<View> view)
{
    view->removeFromSuperview();
    view->superview_ = weak_from_this();
    subviews_.push_back(std::move(view));
}

void View::addSubviewBelow(std::shared_ptr<View> view, const View* sibling)
{
    view->removeFromSuperview();
    view->superview_ = weak_from_this();
    auto at = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const auto& v) { return v.get() == sibling; });
    subviews_.insert(at == subviews_.end() ? subviews_.begin() : at, std::move(view));
}

void View::removeFromSuperview()
{
    auto parent = superview_.lock();
    superview_.reset();
    if (parent)
        std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
}

std::shared_ptr<Window> View::window() const
{
    const View* view = this;
    while (auto parent = view->superview())
        view = parent.get();
    return view->owningWindow_.lock();
}

Point View::fromSuperview(Point point) const
{
    Point local{point.x - frame_.origin.x, point.y - frame_.origin.y};
    // The frame is in the superview's terms; the view's own y runs the other way when one of the
    // two is flipped. The window's own coordinates are not.
    const auto parent = superview_.lock();
    if (flipped_ != (parent && parent->flipped_))
        local.y = frame_.size.height - local.y;
    return local;
}

std::shared_ptr<View> View::hitTest(Point point)
{
    const Point local = fromSuperview(point);
    if (!isHit(local))
        return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (auto hit = (*it)->hitTest(local))
            return hit;
    return shared_from_this();
}

Point View::convertFromWindow(Point point) const
{
    std::vector<const View*> fromRoot;
    for (const View* view = this; view; view = view->superview().get())
        fromRoot.push_back(view);
    for (auto it = fromRoot.rbegin(); it != fromRoot.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

} // namespace nuvlo::platform
