#include "App/Meeting/Transcript/TranscriptWhitespace.h"

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <unicode/regex.h>

namespace nuvlo::meeting {

namespace {

struct WhitespaceRule {
    std::unique_ptr<icu::RegexPattern> pattern;
    icu::UnicodeString replacement;
};

// Compiled once; a pattern is shared by threads, each call makes its own matcher.
const std::vector<WhitespaceRule>& whitespaceRules()
{
    static const auto rules = [] {
        std::vector<WhitespaceRule> compiled;
        for (const auto& [pattern, replacement] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"  +", " "},
                 {R"( +([,.!?;:)\]}]))", "$1"},
                 {R"(([,.!?;:])([A-Za-z0-9]))", "$1 $2"},
                 {R"(([\(\[{]) +)", "$1"},
                 {R"(^[ \t]+|[ \t]+$)", ""},
             }) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError;
            std::unique_ptr<icu::RegexPattern> regex(
                icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parseError, status));
            if (U_FAILURE(status))
                throw std::logic_error(std::string("bad whitespace pattern: ") + pattern);
            compiled.push_back({std::move(regex), icu::UnicodeString::fromUTF8(replacement)});
        }
        return compiled;
    }();
    return rules;
}

} // namespace

std::string TranscriptWhitespace::normalize(const std::string& text)
{
    auto unicode = icu::UnicodeString::fromUTF8(text);
    for (const auto& rule : whitespaceRules()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(rule.pattern->matcher(unicode, status));
        if (U_FAILURE(status))
            continue;
        auto replaced = matcher->replaceAll(rule.replacement, status);
        if (U_SUCCESS(status))
            unicode = std::move(replaced);
    }
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

} // namespace nuvlo::meeting
