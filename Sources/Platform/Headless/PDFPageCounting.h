// The entry of the client's PDF module (built into the bundle, linked to poppler-cpp), which
// the PDF documents load when the first one is opened: poppler and the two dozen libraries it
// brings stay out of every other start.
#pragma once

#include <cstddef>

namespace nuvlo::platform::headless {

inline constexpr const char* pdfModuleName = "libnuvlo-pdf.so";
inline constexpr const char* pdfPageCountSymbol = "nuvlo_pdf_page_count";

} // namespace nuvlo::platform::headless

// The pages of the PDF in `bytes`; -1 when they are no PDF or a locked one.
extern "C" int nuvlo_pdf_page_count(const char* bytes, std::size_t size);
