// The PDF view of a preview: pages scaled to fit, one continuous column, no background of its own.
#pragma once

#include <memory>

#include "Platform/PDFView.h"

namespace nuvlo {

struct AgentTaskNativePDFPreview {
    // Clips to its rounded corners only when the radius is above 0.
    static std::shared_ptr<platform::PDFView> makeView(std::shared_ptr<platform::PDFDocument> document, double cornerRadius);
};

} // namespace nuvlo
