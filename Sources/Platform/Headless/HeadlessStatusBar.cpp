#include "Platform/Headless/HeadlessStatusBar.h"

#include <algorithm>

namespace nuvlo::platform::headless {

std::shared_ptr<StatusItem> HeadlessStatusBar::makeStatusItem()
{
    auto item = std::make_shared<HeadlessStatusItem>();
    items_.push_back(item);
    return item;
}

void HeadlessStatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item)
{
    std::erase(items_, item);
}

} // namespace nuvlo::platform::headless
