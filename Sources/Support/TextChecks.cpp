#include "Support/TextChecks.h"

#include <cstdint>
#include <limits>
#include <string>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

constexpr std::size_t largestPiece = std::numeric_limits<std::int32_t>::max();

// ICU counts offsets in 32 bits; a longer text is taken in pieces cut before a lead byte.
template <class Visit>
bool forEachPiece(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const std::size_t length = utf8Prefix(text, largestPiece).size();
        if (length == 0)
            return false;
        if (!visit(text.substr(0, length)))
            return false;
        text.remove_prefix(length);
    }
    return true;
}

bool isValidPiece(std::string_view piece)
{
    const auto length = std::int32_t(piece.size());
    for (std::int32_t offset = 0; offset < length;) {
        UChar32 c;
        U8_NEXT(piece.data(), offset, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

} // namespace

bool isValidUTF8(std::string_view bytes) { return forEachPiece(bytes, isValidPiece); }

std::string utf8OrPlaceholder(std::string_view bytes, std::string_view placeholder)
{
    return std::string(isValidUTF8(bytes) ? bytes : placeholder);
}

std::string withCutNote(std::string_view start, std::size_t limit)
{
    return std::string(start) + " … (cut after " + std::to_string(limit) + " bytes)";
}

std::string_view trimmingWhiteSpace(std::string_view text)
{
    const auto length = std::int32_t(std::min(text.size(), largestPiece));
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(text.data(), next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        begin = next;
    }
    // Backwards through a window of the last four bytes, the longest a code point can be.
    std::size_t end = text.size();
    while (end > std::size_t(begin)) {
        const std::size_t window = std::min<std::size_t>(end - std::size_t(begin), 4);
        auto offset = std::int32_t(window);
        UChar32 c;
        U8_PREV(text.data() + end - window, 0, offset, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end -= window - std::size_t(offset);
    }
    return text.substr(std::size_t(begin), end - std::size_t(begin));
}

bool containsWhiteSpace(std::string_view text)
{
    const auto length = std::int32_t(std::min(text.size(), largestPiece));
    for (std::int32_t next = 0; next < length;) {
        UChar32 c;
        U8_NEXT(text.data(), next, length, c);
        if (c >= 0 && u_isUWhiteSpace(c))
            return true;
    }
    return false;
}

} // namespace nuvlo
