#include "Platform/JSON/KeyConversion.h"

#include <vector>

namespace nuvlo::json {
namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

std::size_t findFrom(std::string_view text, std::size_t from, bool (*predicate)(char))
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (predicate(text[i])) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string convertToSnakeCase(std::string_view key)
{
    if (key.empty()) {
        return {};
    }
    std::vector<std::string_view> words;
    std::size_t wordStart = 0;
    std::size_t searchFrom = 1;
    for (std::size_t upper; (upper = findFrom(key, searchFrom, isUpper)) != std::string_view::npos;) {
        words.push_back(key.substr(wordStart, upper - wordStart));
        const std::size_t lower = findFrom(key, upper, isLower);
        if (lower == std::string_view::npos) {
            // A run of capitals at the end is one word.
            wordStart = upper;
            break;
        }
        if (lower == upper + 1) {
            wordStart = upper;
        } else {
            // "URLProperty": the capitals up to the one before the lower-case letter form a word.
            words.push_back(key.substr(upper, lower - 1 - upper));
            wordStart = lower - 1;
        }
        searchFrom = lower + 1;
    }
    words.push_back(key.substr(wordStart));

    std::string result;
    result.reserve(key.size() + words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            result += '_';
        }
        for (char c : words[i]) {
            result += toLower(c);
        }
    }
    return result;
}

std::string convertFromSnakeCase(std::string_view key)
{
    const std::size_t first = key.find_first_not_of('_');
    if (first == std::string_view::npos) {
        return std::string(key);
    }
    const std::size_t last = key.find_last_not_of('_');
    const std::string_view inner = key.substr(first, last - first + 1);
    if (inner.find('_') == std::string_view::npos) {
        return std::string(key);
    }

    std::string result(key.substr(0, first));
    bool firstPiece = true;
    std::size_t pieceStart = 0;
    while (pieceStart <= inner.size()) {
        std::size_t pieceEnd = inner.find('_', pieceStart);
        if (pieceEnd == std::string_view::npos) {
            pieceEnd = inner.size();
        }
        const std::string_view piece = inner.substr(pieceStart, pieceEnd - pieceStart);
        for (std::size_t i = 0; i < piece.size(); ++i) {
            result += (i == 0 && !firstPiece) ? toUpper(piece[i]) : toLower(piece[i]);
        }
        firstPiece = false;
        pieceStart = pieceEnd + 1;
    }
    result += key.substr(last + 1);
    return result;
}

} // namespace nuvlo::json
