// The document-start script behind the plain-text paste shortcut: `window.__nuvloPlainTextPaste
// .insert(text)` puts the text at the caret of the focused plain field or rich-text composer, and
// the page leaves Command-Shift-V to native code while such a field has focus.
#pragma once

#include <string_view>

namespace nuvlo {

struct PlainTextPasteScript {
    static std::string_view source();
};

} // namespace nuvlo
