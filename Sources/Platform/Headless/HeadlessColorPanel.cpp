#include "Platform/Headless/HeadlessColorPanel.h"

#include <algorithm>

namespace nuvlo::platform::headless {

HeadlessColorWell::HeadlessColorWell(const Rect& frame, std::weak_ptr<HeadlessColorPanel> panel)
    : ColorWell(frame)
    , panel_(std::move(panel))
{
}

void HeadlessColorWell::activate(bool exclusive)
{
    if (auto panel = panel_.lock())
        panel->connect(std::static_pointer_cast<HeadlessColorWell>(shared_from_this()), exclusive);
}

void HeadlessColorWell::deactivate()
{
    if (auto panel = panel_.lock())
        panel->disconnect(*this);
    active_ = false;
}

void HeadlessColorWell::takeColor(const Color& color)
{
    color_ = color;
    if (action_)
        action_(*this);
}

std::shared_ptr<ColorWell> HeadlessColorPanel::makeColorWell(const Rect& frame)
{
    return std::make_shared<HeadlessColorWell>(frame, weak_from_this());
}

void HeadlessColorPanel::setFrameTopLeftPoint(Point topLeft)
{
    frame_.origin = {topLeft.x, topLeft.y - frame_.size.height};
}

void HeadlessColorPanel::pickColor(const Color& color)
{
    // An action may activate or release wells; the wells connected at the pick take the colour.
    for (const auto& well : activeWells())
        well->takeColor(color);
}

std::vector<std::shared_ptr<HeadlessColorWell>> HeadlessColorPanel::activeWells() const
{
    std::vector<std::shared_ptr<HeadlessColorWell>> wells;
    for (const auto& weak : connected_)
        if (auto well = weak.lock(); well && well->active_)
            wells.push_back(std::move(well));
    return wells;
}

void HeadlessColorPanel::connect(const std::shared_ptr<HeadlessColorWell>& well, bool exclusive)
{
    if (exclusive)
        for (const auto& other : activeWells())
            if (other != well)
                other->active_ = false;
    std::erase_if(connected_, [&](const auto& weak) {
        auto held = weak.lock();
        return !held || !held->active_ || held == well;
    });
    well->active_ = true;
    connected_.push_back(well);
    visible_ = true;
}

void HeadlessColorPanel::disconnect(const HeadlessColorWell& well)
{
    std::erase_if(connected_, [&](const auto& weak) {
        auto held = weak.lock();
        return !held || held.get() == &well;
    });
}

} // namespace nuvlo::platform::headless
