// Conversions between the program's UTF-8 text and the UTF-16 text that ranges of text views and
// other applications count in, and counts of user-perceived characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvlo {

// Ill-formed sequences become U+FFFD.
std::u16string toUTF16(std::string_view text);
std::string toUTF8(std::u16string_view text);

std::size_t utf16Length(std::string_view text);

// Bytes from outside as text: each ill-formed sequence becomes U+FFFD, as through UTF-16, and the
// text stops before the first character that would take it past `limit` bytes. Linear, and never
// holds more than the limit.
struct LimitedText {
    std::string text;
    // Something was left out at the limit.
    bool cut = false;
};
LimitedText replacingIllFormedUTF8(std::string_view bytes, std::size_t limit);

// Characters as the user sees them (extended grapheme clusters): an emoji with its modifiers or
// a letter with its accents counts once.
std::size_t characterCount(std::string_view text);
// Whether the text has more than `count` of them, read only as far as that: a long text costs no
// more than its first characters.
bool hasMoreCharactersThan(std::string_view text, std::size_t count);

// The first `count` user-perceived characters of the text, or all of it.
std::string characterPrefix(std::string_view text, std::size_t count);

// The longest start of the text of at most `limit` bytes that does not end inside a UTF-8 sequence.
std::string_view utf8Prefix(std::string_view text, std::size_t limit);
// The first `count` Unicode scalar values of the text, or all of it; an ill-formed sequence counts
// as one, as a reader shows it as one U+FFFD.
std::string_view scalarPrefix(std::string_view text, std::size_t count);

// "A" to "Z" lowered, every other byte as it is: the full mapping for ASCII text.
constexpr char asciiLowercased(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
// Whether `text`, its ASCII letters lowered in place, holds `loweredNeedle` (lowercase already);
// an empty needle is held nowhere.
bool containsASCIILowercased(std::string_view text, std::string_view loweredNeedle);

// Full Unicode case mapping without a locale ("ß" upper-cases to "SS").
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);

// Where the user-perceived character that ends at `offset` begins; 0 at the start.
std::size_t previousCharacterBoundary(std::u16string_view text, std::size_t offset);

} // namespace nuvlo
