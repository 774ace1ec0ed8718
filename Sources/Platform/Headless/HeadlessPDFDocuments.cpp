#include "Platform/Headless/HeadlessPDFDocuments.h"

#include "Platform/Headless/PDFPageCounting.h"
#include "Platform/SharedLibrary.h"

namespace nuvlo::platform::headless {

namespace {

struct PDFModule {
    SharedLibrary library{pdfModuleName};
    decltype(&nuvlo_pdf_page_count) pageCount = library.find(pdfPageCountSymbol);
};

// A document tells its pages alone, so the count read at its opening is all it keeps.
class CountedPDFDocument final : public PDFDocument {
public:
    explicit CountedPDFDocument(int pages) : pages_(pages) {}
    int pageCount() const override { return pages_; }

private:
    int pages_;
};

} // namespace

std::shared_ptr<PDFDocument> HeadlessPDFDocuments::open(std::string bytes)
{
    const auto& module = loadedFunctions<PDFModule>("PDF documents cannot be read");
    const int pages = module.pageCount(bytes.data(), bytes.size());
    if (pages < 0)
        return nullptr;
    return std::make_shared<CountedPDFDocument>(pages);
}

} // namespace nuvlo::platform::headless
