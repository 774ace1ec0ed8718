#include "Platform/Headless/HeadlessPDFDocuments.h"

#include <poppler-document.h>
#include <poppler-global.h>

namespace nuvlo::platform::headless {

namespace {

// Broken files are an expected answer here, not something to print.
void ignorePopplerDiagnostic(const std::string&, void*) {}

class PopplerPDFDocument final : public PDFDocument {
public:
    explicit PopplerPDFDocument(std::unique_ptr<poppler::document> document)
        : document_(std::move(document))
    {
    }
    int pageCount() const override { return document_->pages(); }

private:
    std::unique_ptr<poppler::document> document_;
};

} // namespace

std::shared_ptr<PDFDocument> HeadlessPDFDocuments::open(std::string bytes)
{
    poppler::set_debug_error_function(ignorePopplerDiagnostic, nullptr);
    poppler::byte_array data(bytes.begin(), bytes.end());
    // Takes the bytes over.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_data(&data));
    if (!document || document->is_locked())
        return nullptr;
    return std::make_shared<PopplerPDFDocument>(std::move(document));
}

} // namespace nuvlo::platform::headless
