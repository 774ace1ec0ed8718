#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"

namespace nuvlo::json {
namespace {

TEST(JSONWriter, NumbersInShortestDecimalForm)
{
    struct Case {
        boost::json::value value;
        const char* text;
    };
    const Case cases[] = {
        {120.5, "120.5"},
        {1.4, "1.4"},
        {2.0, "2"},
        {-0.0, "-0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {2, "2"},
        {-7, "-7"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
    };
    for (const auto& c : cases) {
        const std::string text = write(c.value);
        EXPECT_EQ(text, c.text);
        // Integral doubles read back as integers; the number is the same.
        EXPECT_EQ(parse(text).to_number<double>(), c.value.to_number<double>()) << text;
    }
}

TEST(JSONWriter, RefusesNonFiniteNumbersWithTheirPath)
{
    const double refused[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const double number : refused) {
        boost::json::value document = {{"settings", {{"scale", {1.0, number}}}}};
        try {
            write(document);
            FAIL() << "wrote " << number;
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.path().toString(), "settings.scale[1]");
        }
        EXPECT_THROW(encode(number), EncodingError);
    }
}

TEST(JSONWriter, EscapesStringsAndKeepsMemberOrder)
{
    boost::json::object object;
    object["z"] = "quote \" backslash \\ slash /";
    object["a"] = "\b\f\n\r\t\x01\x1f";
    object["\xc3\xa9t\xc3\xa9"] = "\xf0\x9f\x90\xa7";
    const std::string text = write(object);
    EXPECT_EQ(text, "{\"z\":\"quote \\\" backslash \\\\ slash /\",\"a\":\"\\b\\f\\n\\r\\t\\u0001\\u001f\","
                    "\"\xc3\xa9t\xc3\xa9\":\"\xf0\x9f\x90\xa7\"}");
    EXPECT_EQ(parse(text), boost::json::value(object));
}

TEST(JSONWriter, IllFormedUTF8BecomesTheReplacementCharacter)
{
    const std::string replacement = "\xef\xbf\xbd";
    const std::string cases[][2] = {
        {"a\xff", "a" + replacement},
        {"\xc3", replacement},                                  // cut short at the end
        {"\xc3(", replacement + "("},                            // cut short before ASCII
        {"\xe2\x82", replacement},                              // a cut three-byte sequence is one replacement
        {"\xc0\xaf", replacement + replacement},                // over-long
        {"\xed\xa0\x80", replacement + replacement + replacement}, // an encoded surrogate
        {"\xf4\x90\x80\x80", replacement + replacement + replacement + replacement}, // beyond U+10FFFF
        {"ok \xc3\xa9 \xf0\x9f\x90\xa7", "ok \xc3\xa9 \xf0\x9f\x90\xa7"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string written = write(boost::json::value(text));
        EXPECT_EQ(written, "\"" + expected + "\"") << text;
        EXPECT_EQ(parse(written), boost::json::value(expected)) << "the text is valid JSON";
    }
    boost::json::object object;
    object["k\xff"] = 1;
    EXPECT_EQ(write(object), "{\"k" + replacement + "\":1}") << "keys too";
}

// Plain runs are skipped eight bytes at a time: a byte that needs attention must be seen at
// every offset within and around such a run.
TEST(JSONWriter, EveryByteNeedingAttentionIsSeenWhereverItStands)
{
    const std::string replacement = "\xef\xbf\xbd";
    const std::pair<std::string, std::string> specials[] = {
        {"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {"\x1f", "\\u001f"}, {std::string(1, '\0'), "\\u0000"},
        {"\x7f", "\x7f"}, {"\xc3\xa9", "\xc3\xa9"}, {"\xff", replacement}, {"\xc3", replacement},
    };
    for (const auto& [special, written] : specials) {
        for (std::size_t before = 0; before <= 17; ++before) {
            for (const std::size_t after : {0u, 1u, 7u, 8u, 9u}) {
                const std::string text = std::string(before, 'a') + special + std::string(after, 'b');
                const std::string expected = "\"" + std::string(before, 'a') + written + std::string(after, 'b') + "\"";
                ASSERT_EQ(write(boost::json::value(text)), expected) << before << " before, " << after << " after";
            }
        }
    }
}

TEST(JSONWriter, CompactNesting)
{
    EXPECT_EQ(write(parse(R"( { "a" : [ 1 , { } , [ ] , null , true ] , "b" : { "c" : "" } } )")),
              R"({"a":[1,{},[],null,true],"b":{"c":""}})");
}

TEST(JSONParser, MalformedTextIsADecodingFailure)
{
    const char* malformed[] = {"", "{", "[1,]", "{\"a\":1,}", "// c\n1", "{'a':1}", "\"\xff\"", "nul"};
    for (const char* text : malformed) {
        try {
            parse(text);
            FAIL() << text;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_TRUE(error.path().empty());
            EXPECT_NE(error.description().find("not valid JSON"), std::string::npos);
        }
        EXPECT_FALSE(tryParse(text)) << text;
    }
    EXPECT_EQ(tryParse("[1]"), boost::json::value(boost::json::array{1}));
}

TEST(JSONParser, DeepDocumentsParse)
{
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    EXPECT_EQ(write(parse(deep)), deep);
}

TEST(JSONParser, NumbersReadBackBitForBit)
{
    const double awkward[] = {
        -0.0, 0.0, 5e-324, -5e-324,                      // the smallest subnormals
        2.2250738585072009e-308, 2.2250738585072014e-308, // the largest subnormal, the smallest normal
        1.7976931348623157e308, -1.7976931348623157e308,  // the largest finite
        0.1, 0.30000000000000004, 1.0000000000000002, 0.12345678901234568, 2.718281828459045,
        1e23, 8.41e21, 9.999999999999999e22, 5.551115123125783e-17, 1.2345678901234567e-300,
        123456789012345680.0, 9007199254740993.0, 4.35, 0.0001, 1e-7, 120.5,
    };
    // And a spread of bit patterns, each a finite double.
    std::vector<double> values(std::begin(awkward), std::end(awkward));
    std::uint64_t bits = 0x9e3779b97f4a7c15;
    while (values.size() < 4000) {
        bits = bits * 6364136223846793005 + 1442695040888963407;
        const double value = std::bit_cast<double>(bits);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    for (const double value : values) {
        const std::string text = encodeJSON(value);
        const double read = decodeJSON<double>(text);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

TEST(JSONParser, DecimalsReadAsTheNearestDouble)
{
    for (int i = 0; i < 10000; ++i) {
        const std::string text = fmt::format("{}.{:04}", i % 97, i);
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        EXPECT_EQ(parse(text).as_double(), expected) << text;
    }
}

TEST(JSONParser, SignedZeroAndNumbersBelowTheRange)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"-0", -0.0}, {"-0.0", -0.0}, {"-0e5", -0.0}, {"0.0", 0.0}, {"1e-400", 0.0}, {"-1e-400", -0.0},
    };
    for (const auto& c : cases) {
        const boost::json::value value = parse(c.text);
        ASSERT_TRUE(value.is_double()) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value.as_double()), std::bit_cast<std::uint64_t>(c.expected)) << c.text;
    }
    EXPECT_EQ(parse("0"), boost::json::value(0)) << "a plain zero stays an integer";
    EXPECT_EQ(parse("[-0,1]").as_array()[0].kind(), boost::json::kind::double_);
    EXPECT_TRUE(std::signbit(decodeJSON<double>("-0")));
}

// No double holds such a number, and the writer could not write it back for a log line or an
// answer: the text is refused as malformed, wherever the number stands.
TEST(JSONParser, RefusesNumbersBeyondTheDoubleRange)
{
    const std::string digits(400, '9');
    const std::string refused[] = {"1e400", "-1e400", "[0,1.5e309]", R"({"m":61101222e011112})", digits,
                                   R"({"a":{"b":[)" + digits + ".5]}}"};
    for (const auto& text : refused) {
        EXPECT_FALSE(tryParse(text)) << text;
        try {
            parse(text);
            FAIL() << "parsed " << text;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << text;
            EXPECT_EQ(error.description(), "The given data was not valid JSON: exponent overflow.") << text;
        }
    }
    EXPECT_EQ(write(parse("1.7976931348623157e308")), "1.7976931348623157e+308");
}

} // namespace
} // namespace nuvlo::json
