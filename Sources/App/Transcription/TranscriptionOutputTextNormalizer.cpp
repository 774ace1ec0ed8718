#include "App/Transcription/TranscriptionOutputTextNormalizer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace nuvlo {

namespace {

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::size_t scalarCount(std::string_view text)
{
    // Every byte that does not continue a sequence begins one scalar.
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

// Pieces of the phrase between blanks (U+0020 only), empty ones dropped.
std::vector<std::string_view> words(std::string_view source)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= source.size()) {
        const std::size_t end = std::min(source.find(' ', start), source.size());
        if (end > start)
            pieces.push_back(source.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Every ASCII character other than a letter or digit is quoted, so each matches only itself.
std::string escapedPattern(std::string_view text)
{
    std::string pattern;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alphanumeric = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        if (byte < 0x80 && byte > 0x20 && !alphanumeric)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

struct Alternation {
    std::string pattern;
    // Group name → replacement.
    std::map<std::string, std::string> replacements;
};

Alternation alternation(const std::vector<TranscriptionTextReplacementRule>& rules)
{
    std::vector<std::size_t> order(rules.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, std::greater<>(), [&](std::size_t i) { return scalarCount(rules[i].source); });

    Alternation result;
    std::string groups;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto& rule = rules[order[k]];
        const auto pieces = words(rule.source);
        if (pieces.empty())
            continue;
        std::string joined;
        for (const auto& piece : pieces)
            joined += (joined.empty() ? "" : "\\s+") + escapedPattern(piece);
        const std::string name = "rule" + std::to_string(k);
        result.replacements[name] = rule.replacement;
        groups += (groups.empty() ? "(?<" : "|(?<") + name + ">" + joined + ")";
    }
    if (!groups.empty())
        result.pattern = "(?<!\\w)(?:" + groups + ")(?!\\w)";
    return result;
}

// The replacement of the one group that took part in the match; the matched text when none did.
icu::UnicodeString replacementFor(icu::RegexMatcher& matcher, const icu::RegexPattern& pattern,
                                  const std::map<std::string, std::string>& replacements)
{
    for (const auto& [name, replacement] : replacements) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t group = pattern.groupNumberFromName(unicode(name), status);
        if (U_FAILURE(status))
            continue;
        status = U_ZERO_ERROR;
        if (matcher.start(group, status) >= 0 && U_SUCCESS(status))
            return unicode(replacement);
    }
    UErrorCode status = U_ZERO_ERROR;
    return matcher.group(status);
}

} // namespace

std::string TranscriptionOutputTextNormalizer::apply(std::string_view text,
                                                     const std::vector<TranscriptionTextReplacementRule>& rules)
{
    if (text.empty() || rules.empty())
        return std::string(text);
    const Alternation rulesPattern = alternation(rules);
    if (rulesPattern.pattern.empty())
        return std::string(text);

    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(unicode(rulesPattern.pattern), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status) || !pattern)
        return std::string(text);
    const icu::UnicodeString input = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return std::string(text);

    icu::UnicodeString output;
    int32_t last = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status))
            return std::string(text);
        output.append(input, last, start - last);
        output.append(replacementFor(*matcher, *pattern, rulesPattern.replacements));
        last = end;
    }
    if (U_FAILURE(status))
        return std::string(text);
    output.append(input, last, input.length() - last);
    std::string result;
    output.toUTF8String(result);
    return result;
}

} // namespace nuvlo
