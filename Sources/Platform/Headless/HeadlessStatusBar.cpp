#include "Platform/Headless/HeadlessStatusBar.h"

#include <algorithm>

namespace nuvlo::platform::headless {

HeadlessStatusItem::HeadlessStatusItem(double length, bool hasButton)
    : length_(length)
    , button_(hasButton ? std::make_unique<HeadlessStatusItemButton>() : nullptr)
{
}

std::shared_ptr<StatusItem> HeadlessStatusBar::makeStatusItem(double length)
{
    auto item = std::make_shared<HeadlessStatusItem>(length, makesButtons_);
    items_.push_back(item);
    return item;
}

void HeadlessStatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item)
{
    std::erase(items_, item);
}

} // namespace nuvlo::platform::headless
