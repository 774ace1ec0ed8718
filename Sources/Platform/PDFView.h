// A view that shows a PDF document and keeps the page it is on. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "Platform/PDFDocument.h"
#include "Platform/View.h"

namespace nuvlo::platform {

enum class PDFDisplayMode { singlePage, singlePageContinuous, twoUp, twoUpContinuous };
enum class PDFDisplayDirection { vertical, horizontal };

class PDFView : public View {
public:
    using View::View;

    std::shared_ptr<PDFDocument> document() const { return document_; }
    // Shows the document from its first page; none shows nothing.
    void setDocument(std::shared_ptr<PDFDocument> document);
    // None without a document.
    std::optional<int> currentPageIndex() const;
    // Ignored for an index outside the document.
    void goToPage(int index);

    bool autoScales = false;
    PDFDisplayMode displayMode = PDFDisplayMode::singlePageContinuous;
    PDFDisplayDirection displayDirection = PDFDisplayDirection::vertical;
    bool isHidden = false;

private:
    std::shared_ptr<PDFDocument> document_;
    int pageIndex_ = 0;
};

} // namespace nuvlo::platform
