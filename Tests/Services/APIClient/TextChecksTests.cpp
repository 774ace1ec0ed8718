#include <gtest/gtest.h>

#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {
namespace {

TEST(TextChecksTests, ValidUTF8IsWellFormedUnicode)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"plain", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
        {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
        {"\x80", false},              // a stray continuation byte
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong "/"
        {"\xe0\x80\xaf", false},      // overlong, three bytes
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xff", false},
    };
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ(isValidUTF8(bytes), valid) << ::testing::PrintToString(bytes);
    EXPECT_EQ(utf8OrPlaceholder("\xff", "unable to decode"), "unable to decode");
    EXPECT_EQ(utf8OrPlaceholder("ok", "unable to decode"), "ok");
}

TEST(TextChecksTests, TrimsUnicodeWhiteSpaceAndLineEnds)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  a b \n", "a b"},
        {"\u00a0\u3000word\u2028\u2029\u0085\t", "word"},
        {"\u00a0", ""},
        {" \r\n\v\f", ""},
        {"\u200bword", "\u200bword"},  // a zero-width space is no white space
        {"\xff  ", "\xff"},             // bytes that are not UTF-8 stay
        {"", ""},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(trimmingWhiteSpace(text), trimmed) << ::testing::PrintToString(text);
    EXPECT_TRUE(isBlank("\u2003\n"));
    EXPECT_FALSE(isBlank("\u2003x"));
}

// Bytes from outside become the text the UTF-16 round trip makes, within a limit in bytes that
// never splits a character or a replacement.
TEST(TextChecksTests, IllFormedBytesAreReplacedWithinALimit)
{
    const std::vector<std::string> inputs = {"", "plain", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\xff\xfe",
                                             "a\xc3", "\xc0\xaf", "\xed\xa0\x80x", "\xf4\x90\x80\x80", "\xe2\x82"};
    for (const auto& bytes : inputs) {
        const auto replaced = replacingIllFormedUTF8(bytes, 1000);
        EXPECT_EQ(replaced.text, toUTF8(toUTF16(bytes))) << ::testing::PrintToString(bytes);
        EXPECT_FALSE(replaced.cut);
    }
    const struct {
        std::string bytes;
        std::size_t limit;
        std::string text;
        bool cut;
    } limited[] = {
        {"abcdef", 6, "abcdef", false},
        {"abcdefg", 6, "abcdef", true},
        {"ab\xe2\x82\xac", 4, "ab", true},         // the euro sign would not fit whole
        {"ab\xff", 4, "ab", true},                   // nor its replacement
        {"ab\xff", 5, "ab\xef\xbf\xbd", false},
        {"\xff\xff\xff\xff", 7, "\xef\xbf\xbd\xef\xbf\xbd", true},
        {"x", 0, "", true},
    };
    for (const auto& c : limited) {
        const auto replaced = replacingIllFormedUTF8(c.bytes, c.limit);
        EXPECT_EQ(replaced.text, c.text) << ::testing::PrintToString(c.bytes) << " within " << c.limit;
        EXPECT_EQ(replaced.cut, c.cut) << ::testing::PrintToString(c.bytes) << " within " << c.limit;
    }
}

} // namespace
} // namespace nuvlo
