// Inline markdown spans as styled text, and telling markdown from plain text.
#include <chrono>

#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessPasteboard.h"
#include "Support/MarkdownUtils.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/PageClipboard.h"

namespace nuvlo {

using platform::Color;
using platform::SystemColor;
namespace {

using Runs = std::vector<AttributedText::Run>;

const TextAttributes bold{.font = Font{.bold = true}};
const TextAttributes italic{.font = Font{.italic = true}};
const TextAttributes code{.font = Font::monospacedSystem(0),
                          .backgroundColor = Color::system(SystemColor::controlBackground)};

struct ConversionCase {
    const char* name;
    const char* markdown;
    std::u16string text;
    Runs runs;
};

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

class MarkdownConversionTests : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(MarkdownConversionTests, SpansLoseTheirMarkersAndOnlyTheirInnerTextIsStyled)
{
    const auto& c = GetParam();
    const auto converted = MarkdownUtils::markdownToAttributedString(c.markdown);
    EXPECT_EQ(converted.characters(), c.text);
    EXPECT_EQ(converted.runs(), c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownConversionTests,
    ::testing::Values(
        ConversionCase{"BoldAndCode", "**a** `c`", u"a c", {{{0, 1}, bold}, {{1, 1}, {}}, {{2, 1}, code}}},
        ConversionCase{"SeveralSpansAfterRemovedMarkers", "**one** and **two** then `x`", u"one and two then x",
                       {{{0, 3}, bold}, {{3, 5}, {}}, {{8, 3}, bold}, {{11, 6}, {}}, {{17, 1}, code}}},
        ConversionCase{"ItalicBesideBold", "*i* **b**", u"i b", {{{0, 1}, italic}, {{1, 1}, {}}, {{2, 1}, bold}}},
        ConversionCase{"ItalicInsideCodeGoesFirst", "`a *b* c`", u"a b c", {{{0, 5}, code}}},
        ConversionCase{"EmptySpansStay", "`` and ****", u"`` and ****", {{{0, 11}, {}}}},
        // 😀 is two UTF-16 code units.
        ConversionCase{"EmojiBeforeAndInside", "\U0001F600 **b\U0001F600b** `\U0001F600`",
                       u"\U0001F600 b\U0001F600b \U0001F600",
                       {{{0, 3}, {}}, {{3, 4}, bold}, {{7, 1}, {}}, {{8, 2}, code}}},
        ConversionCase{"NoMarkdown", "plain # text", u"plain # text", {{{0, 12}, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A rich copy of a long answer: the time grows with the text and its spans, never with their
// product, and the pasteboard holds the plain text without markers and an RTF form.
class MarkdownRichCopyTests : public testing::PlatformTest {};

TEST_F(MarkdownRichCopyTests, ARichCopyIsLinearInItsSpans)
{
    struct Kind {
        const char* name;
        std::string open;
        std::string close;
    };
    const std::vector<Kind> kinds{{"bold", "**", "**"}, {"italic", "*", "*"}, {"code", "`", "`"}, {"mixed", "", ""}};
    const auto spanOf = [&](const Kind& kind, std::size_t i) {
        const auto& used = kind.open.empty() ? kinds[i % 3] : kind;
        return std::pair{used.open + "label" + used.close + " ", std::string("label ")};
    };
    // What any machine, loaded or under a sanitizer, converts in time: a fixed start plus a cost
    // per byte (ThreadSanitizer on a loaded machine took up to 7 µs a byte); a conversion quadratic in
    // its spans is minutes past it.
    const auto bound = [](std::size_t bytes) { return std::chrono::milliseconds(1000) + 20 * std::chrono::microseconds(bytes); };
    for (const auto& kind : kinds) {
        for (const std::size_t count : {1, 10, 100, 1'000, 10'000, 100'000}) {
            SCOPED_TRACE(std::string(kind.name) + " × " + std::to_string(count));
            std::string markdown;
            std::string plain;
            for (std::size_t i = 0; i < count; ++i) {
                const auto [written, shown] = spanOf(kind, i);
                markdown += written;
                plain += shown;
            }
            const auto start = std::chrono::steady_clock::now();
            copyPageTextToPasteboard(markdown, true);
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(platform.pasteboard->data(platform::PasteboardType::plainText), plain);
            const auto rtf = platform.pasteboard->data(platform::PasteboardType::rtf);
            ASSERT_TRUE(rtf);
            EXPECT_TRUE(rtf->starts_with("{\\rtf1"));
            ASSERT_LT(took, bound(markdown.size()));
        }
    }
    // 10 MB of text around one span of each kind.
    const std::string filler(10'000'000 / 2, 'x');
    const auto markdown = filler + " **b** *i* `c` " + filler;
    const auto start = std::chrono::steady_clock::now();
    const auto converted = MarkdownUtils::markdownToAttributedString(markdown);
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound(markdown.size()));
    EXPECT_EQ(converted.length(), filler.size() * 2 + 7);
    EXPECT_EQ(converted.runs().size(), 7u);
}

TEST(MarkdownDetectionTests, HeadingsOfLevelTwoAndThreeAndTheSpansCount)
{
    struct Case {
        const char* text;
        bool isMarkdown;
    };
    for (const auto& c : std::vector<Case>{{"# x", false},
                                           {"x\n## y", true},
                                           {"### z", true},
                                           {"a ## b", false},
                                           {"**b**", true},
                                           {"an *i* word", true},
                                           {"a * b * c", true},
                                           {"**", false},
                                           {"`c`", true},
                                           {"plain", false},
                                           {"", false}})
        EXPECT_EQ(MarkdownUtils::containsMarkdown(c.text), c.isMarkdown) << c.text;
}

} // namespace
} // namespace nuvlo
