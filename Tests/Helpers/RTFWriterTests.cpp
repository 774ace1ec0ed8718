#include <gtest/gtest.h>

#include "Support/AttributedText/RTFWriter.h"

namespace nuvlo {
namespace {

constexpr std::string_view prologue = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n"
                                      "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fmodern\\fcharset0 Menlo;}\n";

std::string document(std::string_view rest) { return std::string(prologue) + std::string(rest) + "}"; }

TEST(RTFWriterTests, PlainTextEscapesControlWordsAndWritesUnicodeAsCodeUnits)
{
    const auto text = AttributedText::fromUTF8("a{b}\\c\tcaf\xC3\xA9 \xF0\x9F\x98\x80\nnext");
    EXPECT_EQ(rtfData(text), document("\\pard {\\f0\\fs24 a\\{b\\}\\\\c\\tab caf\\u233? \\u-10179?\\u-8704?}\\par\n"
                                      "\\pard {\\f0\\fs24 next}"));
}

TEST(RTFWriterTests, RunsCarryFontTraitsUnderlineColoursAndIndents)
{
    AttributedText text = AttributedText::fromUTF8("Bold code\n  item");
    text.setAttributes({0, 4}, {.font = Font{FontDesign::proportional, 18, true, true}, .underlineStyle = 1});
    text.setAttributes({4, 5}, {.font = Font::monospacedSystem(11), .foregroundColor = platform::Color::sRGB(1, 0, 0),
                                .backgroundColor = platform::Color::sRGB(0, 0, 1)});
    text.setAttributes({10, 6}, {.foregroundColor = platform::Color::sRGB(1, 0, 0),
                                 .paragraphStyle = ParagraphStyle{{}, 10, 20}});
    EXPECT_EQ(rtfData(text), document("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
                                      "\\pard {\\f0\\fs36\\b\\i\\ul Bold}{\\f1\\fs22\\cf1\\cb2  code}\\par\n"
                                      "\\pard\\li400\\fi-200 {\\f0\\fs24\\cf1   item}"));
}

TEST(RTFWriterTests, EmptyTextIsAnEmptyDocument) { EXPECT_EQ(rtfData(AttributedText()), document("")); }

} // namespace
} // namespace nuvlo
