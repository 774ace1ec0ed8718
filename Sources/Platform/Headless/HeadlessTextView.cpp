#include "Platform/Headless/HeadlessTextView.h"

#include "Platform/Pasteboard.h"

namespace nuvlo::platform::headless {

HeadlessTextView::HeadlessTextView(std::shared_ptr<Pasteboard> pasteboard, bool editable)
    : pasteboard_(std::move(pasteboard))
    , editable_(editable)
{
}

void HeadlessTextView::pasteAsPlainText()
{
    if (!editable_)
        return;
    if (auto text = pasteboard_->data(PasteboardType::plainText))
        text_ += *text;
}

} // namespace nuvlo::platform::headless
