// A page's copy request: the text as a plain string, or its markdown rendered, with RTF beside
// the plain string when the text holds markdown and `withRTF`. The general pasteboard is cleared first.
#pragma once

#include <string>

namespace nuvlo {

void copyPageTextToPasteboard(const std::string& text, bool rich, bool withRTF = true);

} // namespace nuvlo
