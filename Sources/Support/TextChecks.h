// Small checks on text that comes from outside: backend answers, files and script output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvlo {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, surrogates or values past U+10FFFF.
bool isValidUTF8(std::string_view bytes);

// The bytes as text when they are valid UTF-8, `placeholder` otherwise.
std::string utf8OrPlaceholder(std::string_view bytes, std::string_view placeholder);

// The kept start of a program's output that went on past `limit` bytes, with a note saying so.
std::string withCutNote(std::string_view start, std::size_t limit);

// The text without white space and line ends at either end, in Unicode's sense (also no-break and
// ideographic spaces, U+0085, U+2028 and U+2029). Bytes that are not UTF-8 count as text.
std::string_view trimmingWhiteSpace(std::string_view text);

// Any white space or line end anywhere, as above.
bool containsWhiteSpace(std::string_view text);

// Nothing but white space and line ends, as above.
inline bool isBlank(std::string_view text) { return trimmingWhiteSpace(text).empty(); }

} // namespace nuvlo
