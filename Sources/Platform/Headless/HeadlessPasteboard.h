// The pasteboard in memory. Tests act as another application with copyFromOtherApplication().
#pragma once

#include "Platform/Pasteboard.h"

namespace nuvlo::platform::headless {

class HeadlessPasteboard final : public Pasteboard {
public:
    long changeCount() const override { return changeCount_; }
    long clearContents() override;
    void writeItems(std::vector<PasteboardItem> items) override;
    void setData(PasteboardType type, std::string data) override;
    std::vector<PasteboardItem> items() const override { return items_; }
    std::optional<std::string> data(PasteboardType type) const override;
    std::optional<PasteboardType> availableType(const std::vector<PasteboardType>& types) const override;

    // Another application clears the pasteboard and writes these items.
    void copyFromOtherApplication(std::vector<PasteboardItem> items);

private:
    long changeCount_ = 0;
    std::vector<PasteboardItem> items_;
};

} // namespace nuvlo::platform::headless
