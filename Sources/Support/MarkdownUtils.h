// The three inline markdown spans of the assistant's answers (bold, italic, code) as styled text,
// for answers that leave the program as rich text. Headings, lists, links and blocks stay as
// they are.
#pragma once

#include <string_view>

#include "Support/AttributedText/AttributedText.h"

namespace nuvlo::MarkdownUtils {

// The text with the span markers removed; only the spans' inner texts carry attributes (a font,
// and for code the control background colour). Never fails.
AttributedText markdownToAttributedString(std::string_view markdown);

// Whether the text holds a level-2 or level-3 heading, bold, italic or inline code.
bool containsMarkdown(std::string_view text);

} // namespace nuvlo::MarkdownUtils
