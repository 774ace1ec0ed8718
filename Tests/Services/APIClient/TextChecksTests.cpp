#include <gtest/gtest.h>

#include "Support/TextChecks.h"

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

} // namespace
} // namespace nuvlo
