// The text selected in another application, where it lies and how far it can be trusted.
#pragma once

#include <string>

#include "Platform/Accessibility.h"

namespace nuvlo {

struct TextSelectionResult {
    bool hasSelection = false;
    std::string selectedText{};
    // In the element's text, in UTF-16 code units.
    platform::AccessibilityRange selectionRange{};
    // The element's whole text; empty when it cannot be read.
    std::string containingText{};
    std::string applicationName = "Unknown";
    // 0.9 when the containing text holds the selection, 0.5 when not, 0.95 from a copy, else 0.
    double confidence = 0;

    // What is returned whenever nothing is found.
    static TextSelectionResult empty() { return {}; }
    bool operator==(const TextSelectionResult&) const = default;
};

} // namespace nuvlo
