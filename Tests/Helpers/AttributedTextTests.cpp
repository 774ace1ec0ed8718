// Attributed text: runs that follow edits, paragraphs, and what a storage transaction changed.
#include <gtest/gtest.h>

#include "Support/AttributedText/AttributedText.h"
#include "Support/AttributedText/TextStorage.h"

namespace nuvlo {
namespace {

const TextAttributes boldText{.font = Font{.bold = true}};
const TextAttributes redText{.foregroundColor = platform::Color::sRGB(1, 0, 0)};

using Runs = std::vector<AttributedText::Run>;

TEST(AttributedTextTests, RunsFollowReplacementsAndEqualRunsMerge)
{
    auto text = AttributedText::fromUTF8("hello world");
    text.setAttributes({0, 5}, boldText);
    text.replaceCharacters({5, 1}, AttributedText(u"__", redText));
    EXPECT_EQ(text.utf8(), "hello__world");
    EXPECT_EQ(text.runs(), (Runs{{{0, 5}, boldText}, {{5, 2}, redText}, {{7, 5}, {}}}));
    EXPECT_EQ(text.runs({3, 5}), (Runs{{{3, 2}, boldText}, {{5, 2}, redText}, {{7, 1}, {}}}));

    text.setAttributes({5, 2}, boldText);
    EXPECT_EQ(text.runs(), (Runs{{{0, 7}, boldText}, {{7, 5}, {}}}));
    auto built = AttributedText(u"hello__", boldText);
    built.replaceCharacters({7, 0}, AttributedText(u"world"));
    EXPECT_EQ(text, built);
}

TEST(AttributedTextTests, PlainReplacementsInheritTheAttributesAroundThem)
{
    auto text = AttributedText(u"ab", boldText);
    text.replaceCharacters({2, 0}, AttributedText(u"cd", redText));
    text.replaceCharacters({2, 2}, u"x"); // the first replaced character's
    text.replaceCharacters({3, 0}, u"y"); // the one before
    EXPECT_EQ(text.runs(), (Runs{{{0, 2}, boldText}, {{2, 2}, redText}}));
    text.replaceCharacters({0, 0}, u"z"); // at the start, the one after
    EXPECT_EQ(text.runs(), (Runs{{{0, 3}, boldText}, {{3, 2}, redText}}));
    EXPECT_THROW(text.replaceCharacters({4, 2}, u""), std::out_of_range);
}

TEST(AttributedTextTests, ParagraphRangesHoldTheirLineBreaks)
{
    const auto text = AttributedText(u"one\ntwo\r\nthree\u2029");
    struct Case {
        TextRange range;
        TextRange paragraph;
    };
    for (const auto& c : std::vector<Case>{{{0, 0}, {0, 4}},
                                           {{3, 0}, {0, 4}},
                                           {{4, 0}, {4, 5}},
                                           {{8, 0}, {4, 5}}, // between CR and LF
                                           {{2, 3}, {0, 9}},
                                           {{0, 4}, {0, 4}},
                                           {{10, 0}, {9, 6}},
                                           {{15, 0}, {15, 0}}})
        EXPECT_EQ(text.paragraphRange(c.range), c.paragraph) << c.range.location << "+" << c.range.length;
}

TEST(TextStorageTests, TheEditedRangeCoversWhatTheLastTransactionChanged)
{
    TextStorage storage;
    storage.setText(AttributedText(u"abcdef"));
    EXPECT_EQ(storage.editedRange(), (TextRange{0, 6}));

    storage.replaceCharacters({3, 3}, AttributedText());
    EXPECT_EQ(storage.editedRange(), (TextRange{3, 0})) << "a deletion alone changes nothing that remains";

    storage.beginEditing();
    storage.replaceCharacters({1, 0}, AttributedText(u"XY")); // aXYbc
    storage.replaceCharacters({0, 1}, AttributedText());      // XYbc: the insertion moves left
    storage.updateAttributes({3, 1}, [](TextAttributes& attributes) { attributes.underlineStyle = 1; });
    storage.endEditing();
    EXPECT_EQ(storage.editedRange(), (TextRange{0, 4}));
    EXPECT_EQ(storage.text().characters(), u"XYbc");
}

} // namespace
} // namespace nuvlo
