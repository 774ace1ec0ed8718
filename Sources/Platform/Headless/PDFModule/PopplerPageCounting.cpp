#include "Platform/Headless/PDFPageCounting.h"

#include <memory>
#include <string>

#include <poppler-document.h>
#include <poppler-global.h>

namespace {

// Broken files are an expected answer here, not something to print.
void ignorePopplerDiagnostic(const std::string&, void*) {}

} // namespace

extern "C" int nuvlo_pdf_page_count(const char* bytes, std::size_t size)
{
    poppler::set_debug_error_function(ignorePopplerDiagnostic, nullptr);
    poppler::byte_array data(bytes, bytes + size);
    // Takes the bytes over.
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_data(&data));
    if (!document || document->is_locked())
        return -1;
    return document->pages();
}
