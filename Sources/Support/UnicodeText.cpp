#include "Support/UnicodeText.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unicode/utext.h>

namespace nuvlo {

namespace {

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Read-only, over the caller's characters.
icu::UnicodeString alias(std::u16string_view text)
{
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

std::unique_ptr<icu::BreakIterator> characterBreaks()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode character break data is unavailable");
    return breaks;
}

std::unique_ptr<icu::BreakIterator> characterBreaks(const icu::UnicodeString& text)
{
    auto breaks = characterBreaks();
    breaks->setText(text);
    return breaks;
}

} // namespace

std::u16string toUTF16(std::string_view text)
{
    auto converted = unicode(text);
    return std::u16string(converted.getBuffer(), std::size_t(converted.length()));
}

std::string toUTF8(std::u16string_view text)
{
    std::string result;
    alias(text).toUTF8String(result);
    return result;
}

std::size_t utf16Length(std::string_view text) { return std::size_t(unicode(text).length()); }

LimitedText replacingIllFormedUTF8(std::string_view bytes, std::size_t limit)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    const auto* data = bytes.data();
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    LimitedText result;
    result.text.reserve(std::min<std::size_t>(std::size_t(length), limit));
    // Well-formed bytes are copied a run at a time: from `run` to where the next character starts.
    std::int32_t run = 0;
    std::int32_t next = 0;
    while (next < length) {
        const std::int32_t start = next;
        UChar32 c;
        U8_NEXT(data, next, length, c);
        if (c >= 0) {
            if (result.text.size() + std::size_t(next - run) <= limit)
                continue;
            result.text.append(data + run, std::size_t(start - run));
            result.cut = true;
            return result;
        }
        result.text.append(data + run, std::size_t(start - run));
        if (result.text.size() + replacement.size() > limit) {
            result.cut = true;
            return result;
        }
        result.text.append(replacement);
        run = next;
    }
    result.text.append(data + run, std::size_t(next - run));
    result.cut = std::size_t(length) < bytes.size();
    return result;
}

std::size_t characterCount(std::string_view text)
{
    const auto converted = unicode(text);
    auto breaks = characterBreaks(converted);
    std::size_t count = 0;
    for (auto position = breaks->next(); position != icu::BreakIterator::DONE; position = breaks->next())
        ++count;
    return count;
}

bool hasMoreCharactersThan(std::string_view text, std::size_t count)
{
    // Over the UTF-8 as it stands (ill-formed sequences read as U+FFFD, as a conversion makes
    // them), so that nothing past the counted characters is converted.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, UText* (*)(UText*)> over(
        utext_openUTF8(nullptr, text.data(), std::int64_t(text.size()), &status), &utext_close);
    auto breaks = characterBreaks();
    breaks->setText(over.get(), status);
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode text could not be read");
    std::size_t seen = 0;
    for (auto position = breaks->next(); position != icu::BreakIterator::DONE; position = breaks->next())
        if (++seen > count)
            return true;
    return false;
}

std::string characterPrefix(std::string_view text, std::size_t count)
{
    const auto converted = unicode(text);
    auto breaks = characterBreaks(converted);
    auto end = breaks->first();
    for (std::size_t taken = 0; taken < count && end != icu::BreakIterator::DONE; ++taken)
        end = breaks->next();
    if (end == icu::BreakIterator::DONE)
        return std::string(text);
    std::string result;
    converted.tempSubString(0, end).toUTF8String(result);
    return result;
}

std::string_view utf8Prefix(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string_view scalarPrefix(std::string_view text, std::size_t count)
{
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    std::int32_t end = 0;
    for (; count > 0 && end < length; --count)
        U8_FWD_1(text.data(), end, length);
    return text.substr(0, static_cast<std::size_t>(end));
}

std::size_t previousCharacterBoundary(std::u16string_view text, std::size_t offset)
{
    if (offset == 0)
        return 0;
    const auto aliased = alias(text);
    auto breaks = characterBreaks(aliased);
    const auto previous = breaks->preceding(static_cast<int32_t>(offset));
    return previous == icu::BreakIterator::DONE ? 0 : std::size_t(previous);
}

std::string uppercased(std::string_view text)
{
    std::string result;
    unicode(text).toUpper(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

bool containsASCIILowercased(std::string_view text, std::string_view loweredNeedle)
{
    const auto match = [](char letter, char lowered) { return asciiLowercased(letter) == lowered; };
    return !loweredNeedle.empty() &&
           std::search(text.begin(), text.end(), loweredNeedle.begin(), loweredNeedle.end(), match) != text.end();
}

std::string lowercased(std::string_view text)
{
    // ASCII maps the same in every locale; most texts are ASCII, and ICU's round trip costs.
    if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string ascii(text);
        std::ranges::transform(ascii, ascii.begin(), asciiLowercased);
        return ascii;
    }
    std::string result;
    unicode(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

} // namespace nuvlo
