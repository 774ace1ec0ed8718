#include "Support/MarkdownUtils.h"

#include <algorithm>
#include <array>
#include <memory>

#include <unicode/errorcode.h>
#include <unicode/regex.h>

#include "Support/Logging/DebugPrint.h"
#include "Support/UnicodeText.h"

namespace nuvlo::MarkdownUtils {

using platform::Color;
using platform::SystemColor;

namespace {

// A pattern compiled once; the compiled form is shared between threads, each match has its own matcher.
struct CompiledPattern {
    std::unique_ptr<icu::RegexPattern> pattern;
    UErrorCode status = U_ZERO_ERROR;

    explicit CompiledPattern(const char16_t* source)
    {
        UParseError where{};
        pattern.reset(icu::RegexPattern::compile(icu::UnicodeString(source), 0, where, status));
    }
};

struct Span {
    const char* name;
    CompiledPattern compiled;
    TextAttributes attributes;
};

const std::array<Span, 3>& spans()
{
    static const std::array<Span, 3> all{
        Span{"bold", CompiledPattern(uR"(\*\*([^*]+)\*\*)"), {.font = Font{.bold = true}}},
        Span{"italic", CompiledPattern(uR"((?<!\*)\*([^*]+)\*(?!\*))"), {.font = Font{.italic = true}}},
        Span{"code", CompiledPattern(uR"(`([^`]+)`)"),
             {.font = Font::monospacedSystem(0), .backgroundColor = Color::system(SystemColor::controlBackground)}},
    };
    return all;
}

struct Match {
    TextRange whole;
    TextRange inner;
};

std::unique_ptr<icu::RegexMatcher> matcherOver(const icu::RegexPattern& pattern, const icu::UnicodeString& subject,
                                               UErrorCode& status)
{
    return std::unique_ptr<icu::RegexMatcher>(pattern.matcher(subject, status));
}

// Every match with its first group, in the order found.
std::vector<Match> findAll(const icu::RegexPattern& pattern, const std::u16string& text, UErrorCode& status)
{
    const icu::UnicodeString subject(false, text.data(), static_cast<int32_t>(text.size()));
    auto matcher = matcherOver(pattern, subject, status);
    std::vector<Match> matches;
    while (U_SUCCESS(status) && matcher->find(status)) {
        const auto at = [&](int group) {
            const auto start = matcher->start(group, status);
            return TextRange{std::size_t(start), std::size_t(matcher->end(group, status) - start)};
        };
        matches.push_back({at(0), at(1)});
    }
    return matches;
}

// Walks a text's runs forward: each lookup starts where the last one ended.
class MarkdownRunCursor {
public:
    explicit MarkdownRunCursor(const AttributedText& text) : runs_(text.runs()) {}

    // The run that holds `offset`, which is never before an earlier lookup's.
    const AttributedText::Run& at(std::size_t offset)
    {
        while (runs_[next_].range.end() <= offset)
            ++next_;
        return runs_[next_];
    }

private:
    std::vector<AttributedText::Run> runs_;
    std::size_t next_ = 0;
};

// Appends `range` of `text` to `into` with its attributes.
void copyMarkedRange(const AttributedText& text, MarkdownRunCursor& cursor, TextRange range, AttributedText& into)
{
    const std::u16string_view characters = text.characters();
    for (auto at = range.location; at < range.end();) {
        const auto& run = cursor.at(at);
        const auto end = std::min(run.range.end(), range.end());
        into.append(characters.substr(at, end - at), run.attributes);
        at = end;
    }
}

// Each match becomes its inner text in the attributes of its opening marker with the span's own.
// Built front to back in one pass, so a text with many spans costs what it holds.
void convert(AttributedText& text, const Span& span)
{
    UErrorCode status = span.compiled.status;
    std::vector<Match> matches;
    if (U_SUCCESS(status))
        matches = findAll(*span.compiled.pattern, text.characters(), status);
    if (U_FAILURE(status)) {
        debugPrint(fmt::format("Error processing {} markdown: {}", span.name, u_errorName(status)));
        return;
    }
    if (matches.empty())
        return;
    const std::u16string_view characters = text.characters();
    MarkdownRunCursor cursor(text);
    AttributedText converted;
    std::size_t done = 0;
    for (const auto& match : matches) {
        copyMarkedRange(text, cursor, {done, match.whole.location - done}, converted);
        auto attributes = cursor.at(match.whole.location).attributes;
        if (span.attributes.font)
            attributes.font = span.attributes.font;
        if (span.attributes.backgroundColor)
            attributes.backgroundColor = span.attributes.backgroundColor;
        converted.append(characters.substr(match.inner.location, match.inner.length), attributes);
        done = match.whole.end();
    }
    copyMarkedRange(text, cursor, {done, text.length() - done}, converted);
    text = std::move(converted);
}

} // namespace

AttributedText markdownToAttributedString(std::string_view markdown)
{
    auto text = AttributedText::fromUTF8(markdown);
    for (const auto& span : spans())
        convert(text, span);
    return text;
}

bool containsMarkdown(std::string_view text)
{
    // Level-3 and level-2 headings at the start of the text or of a line; then the three spans,
    // whose groups do not change what they find.
    static const std::array<CompiledPattern, 2> headings{CompiledPattern(uR"((^|\n)###\s*.+)"),
                                                         CompiledPattern(uR"((^|\n)##\s*.+)")};
    std::vector<const CompiledPattern*> patterns{&headings[0], &headings[1]};
    for (const auto& span : spans())
        patterns.push_back(&span.compiled);

    const auto characters = toUTF16(text);
    const icu::UnicodeString subject(false, characters.data(), static_cast<int32_t>(characters.size()));
    for (const auto* compiled : patterns) {
        UErrorCode status = compiled->status;
        if (U_SUCCESS(status) && matcherOver(*compiled->pattern, subject, status)->find(status) && U_SUCCESS(status))
            return true;
    }
    return false;
}

} // namespace nuvlo::MarkdownUtils
