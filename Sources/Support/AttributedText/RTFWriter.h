// Rich text in the interchange format other applications read from the pasteboard: fonts, sizes,
// bold, italic, underline, colours and paragraph indents. Lists are written as their paragraphs'
// indents; their markers are part of the characters already.
#pragma once

#include <string>

#include "Support/AttributedText/AttributedText.h"

namespace nuvlo {

// The whole text as one RTF document with no document attributes.
std::string rtfData(const AttributedText& text);

} // namespace nuvlo
