// Inline markdown spans as styled text, and telling markdown from plain text.
#include <gtest/gtest.h>

#include "Support/MarkdownUtils.h"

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
