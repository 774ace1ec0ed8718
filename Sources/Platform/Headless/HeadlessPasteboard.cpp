#include "Platform/Headless/HeadlessPasteboard.h"

#include <algorithm>

namespace nuvlo::platform::headless {

long HeadlessPasteboard::clearContents()
{
    items_.clear();
    return ++changeCount_;
}

void HeadlessPasteboard::writeItems(std::vector<PasteboardItem> items)
{
    std::move(items.begin(), items.end(), std::back_inserter(items_));
}

void HeadlessPasteboard::setData(PasteboardType type, std::string data)
{
    if (items_.empty())
        items_.emplace_back();
    items_.front().representations[type] = std::move(data);
}

std::optional<std::string> HeadlessPasteboard::data(PasteboardType type) const
{
    for (const auto& item : items_)
        if (auto found = item.data(type))
            return found;
    return std::nullopt;
}

std::optional<PasteboardType> HeadlessPasteboard::availableType(const std::vector<PasteboardType>& types) const
{
    for (auto type : types)
        if (data(type))
            return type;
    return std::nullopt;
}

void HeadlessPasteboard::copyFromOtherApplication(std::vector<PasteboardItem> items)
{
    clearContents();
    writeItems(std::move(items));
}

} // namespace nuvlo::platform::headless
