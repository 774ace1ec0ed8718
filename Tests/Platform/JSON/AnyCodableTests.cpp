#include <limits>

#include <gtest/gtest.h>

#include "Platform/JSON/AnyCodable.h"
#include "Platform/JSON/Coding.h"

namespace nuvlo::json {
namespace {

TEST(AnyCodable, DecodesPlainInnerValuesAndEncodesThemBack)
{
    const auto decoded = decodeJSON<AnyCodable>(R"([1,"a",null])");
    const auto& list = std::any_cast<const AnyCodable::List&>(decoded.value);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(std::any_cast<std::int64_t>(list[0]), 1);
    EXPECT_EQ(std::any_cast<std::string>(list[1]), "a");
    EXPECT_EQ(list[2].type(), typeid(AnyCodable::Null));
    EXPECT_EQ(encodeJSON(decoded), R"([1,"a",null])");
}

TEST(AnyCodable, SevenKindsRoundTrip)
{
    const char* texts[] = {"null", "true", "-42", "2.5", "\"text\"", "[]", "{}",
                           R"({"features":{"context":128000,"tags":["x",[null]],"temperature":0.7,"vision":true}})"};
    for (const char* text : texts) {
        EXPECT_EQ(encodeJSON(decodeJSON<AnyCodable>(text)), text);
    }
    const auto nested = decodeJSON<AnyCodable>(R"({"a":{"b":1.5}})");
    const auto& inner = std::any_cast<const AnyCodable::Map&>(std::any_cast<const AnyCodable::Map&>(nested.value).at("a"));
    EXPECT_EQ(std::any_cast<double>(inner.at("b")), 1.5);
}

TEST(AnyCodable, ANumberBeyondADoubleFailsToDecodeAtItsPath)
{
    try {
        decode<AnyCodable>(boost::json::value{{"features", {1, std::numeric_limits<double>::infinity()}}});
        FAIL() << "decoded infinity";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.description(), "AnyCodable cannot decode value");
        EXPECT_EQ(error.path().toString(), "features[1]");
    }
}

TEST(AnyCodable, OtherKindsFailToEncode)
{
    struct Unsupported {};
    const AnyCodable cases[] = {
        AnyCodable(std::any(std::chrono::system_clock::time_point{})),
        AnyCodable(std::any(7)),  // an int, not std::int64_t
        AnyCodable(AnyCodable::List{std::int64_t{1}, Unsupported{}}),
        AnyCodable(AnyCodable::Map{{"key", AnyCodable::List{Unsupported{}}}}),
    };
    const char* paths[] = {"", "", "[1]", "key[0]"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        try {
            encode(cases[i]);
            ADD_FAILURE() << "encoded case " << i;
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.description(), "AnyCodable cannot encode value");
            EXPECT_EQ(error.path().toString(), paths[i]);
        }
    }
}

} // namespace
} // namespace nuvlo::json
