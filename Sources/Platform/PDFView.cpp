#include "Platform/PDFView.h"

namespace nuvlo::platform {

void PDFView::setDocument(std::shared_ptr<PDFDocument> document)
{
    document_ = std::move(document);
    pageIndex_ = 0;
}

std::optional<int> PDFView::currentPageIndex() const
{
    if (!document_)
        return std::nullopt;
    return pageIndex_;
}

void PDFView::goToPage(int index)
{
    if (document_ && index >= 0 && index < document_->pageCount())
        pageIndex_ = index;
}

} // namespace nuvlo::platform
