// PDF documents read with poppler, as the desktop would read them.
#pragma once

#include "Platform/PDFDocument.h"

namespace nuvlo::platform::headless {

class HeadlessPDFDocuments final : public PDFDocuments {
public:
    std::shared_ptr<PDFDocument> open(std::string bytes) override;
};

} // namespace nuvlo::platform::headless
