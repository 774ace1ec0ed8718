// The appearance and callbacks of a rich-text editor.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Image.h"
#include "Platform/Color.h"
#include "Support/AttributedText/Font.h"

namespace nuvlo {

struct RichTextEditorConfiguration {
    // Drawn while the document is empty.
    std::string placeholder{};
    // The baseline font of all text and of new list markers.
    Font font = Font::system(14);
    // Carried for the host's code formatting; the editor does not use it.
    Font monospacedFont = Font::monospacedSystem(14);
    // The one colour of all text and of the caret.
    platform::Color textColor = platform::Color::system(platform::SystemColor::text);
    platform::Color placeholderColor = platform::Color::system(platform::SystemColor::tertiaryLabel);
    // The text container's inset.
    platform::Size insets{};
    std::function<void()> submitOnCommandReturn{};
    std::function<void()> cancelOnEscape{};
    // Offered pasted images; true when it took them.
    std::function<bool(const std::vector<platform::Image>&)> onPasteImages{};
};

} // namespace nuvlo
