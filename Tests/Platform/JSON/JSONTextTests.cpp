#include <cmath>
#include <limits>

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
    EXPECT_EQ(tryParse("[1]"), boost::json::value({1}));
}

TEST(JSONParser, DeepDocumentsParse)
{
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    EXPECT_EQ(write(parse(deep)), deep);
}

} // namespace
} // namespace nuvlo::json
