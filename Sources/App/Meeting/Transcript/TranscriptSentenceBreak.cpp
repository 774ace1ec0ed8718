#include "App/Meeting/Transcript/TranscriptSentenceBreak.h"

#include <algorithm>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace nuvlo::meeting {

namespace {

std::vector<UChar32> sentenceCodePoints(const std::string& text)
{
    std::vector<UChar32> characters;
    int32_t index = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (index < length) {
        UChar32 character = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, length, character);
        characters.push_back(character);
    }
    return characters;
}

bool isSentenceTerminator(UChar32 character) { return character == '.' || character == '!' || character == '?'; }

bool isTrailingCloser(UChar32 character)
{
    return character == 0x22 || character == 0x27 || character == 0x29 || character == 0x5D || character == 0x201D
           || character == 0x2019 || character == 0xBB;
}

} // namespace

bool TranscriptSentenceBreak::endsAtSentenceBoundary(const std::string& text, int minWords)
{
    auto characters = sentenceCodePoints(text);
    const auto isSpace = [](UChar32 character) { return u_isUWhiteSpace(character) != 0; };
    while (!characters.empty() && isSpace(characters.back()))
        characters.pop_back();
    const auto first = std::find_if_not(characters.begin(), characters.end(), isSpace);
    characters.erase(characters.begin(), first);
    if (characters.empty())
        return false;
    int words = 0;
    for (std::size_t index = 0; index < characters.size(); ++index)
        words += !isSpace(characters[index]) && (index == 0 || isSpace(characters[index - 1]));
    while (!characters.empty() && isTrailingCloser(characters.back()))
        characters.pop_back();
    if (characters.empty() || !isSentenceTerminator(characters.back()))
        return false;
    if (characters.back() == '.' && characters.size() >= 2) {
        const UChar32 before = characters[characters.size() - 2];
        const auto type = u_charType(before);
        if (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER)
            return false;
        if (u_isupper(before)) {
            if (characters.size() == 2)
                return false;
            if (!u_isalpha(characters[characters.size() - 3]))
                return false;
        }
    }
    return words >= minWords;
}

} // namespace nuvlo::meeting
