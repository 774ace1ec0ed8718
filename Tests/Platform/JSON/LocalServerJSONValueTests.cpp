#include <cmath>
#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/LocalServerJSONValue.h"

namespace nuvlo::json {
namespace {

using Value = LocalServerJSONValue;

TEST(LocalServerJSONValue, DecodesEachCase)
{
    const std::pair<const char*, Value> cases[] = {
        {"true", Value::boolean(true)},
        {"5", Value::integer(5)},
        {"5.5", Value::number(5.5)},
        {"9223372036854775808", Value::number(9223372036854775808.0)},
        {"\"text\"", Value::string("text")},
        {"null", Value::null()},
        {"[]", Value::array({})},
        {"{}", Value::object({})},
        {R"({"command":["npx","srv"],"env":{"PORT":8080,"debug":false,"ratio":0.25,"none":null}})",
         Value::object({{"command", Value::array({Value::string("npx"), Value::string("srv")})},
                        {"env", Value::object({{"PORT", Value::integer(8080)},
                                               {"debug", Value::boolean(false)},
                                               {"ratio", Value::number(0.25)},
                                               {"none", Value::null()}})}})},
    };
    for (const auto& [text, expected] : cases) {
        const Value decoded = decodeJSON<Value>(text);
        EXPECT_EQ(decoded, expected) << text;
        EXPECT_EQ(decode<Value>(parse(encodeJSON(decoded))), decoded) << text;
    }
    // Map keys are never converted, whatever the strategy.
    EXPECT_EQ(decodeJSON<Value>(R"({"snake_key":1})", KeyDecodingStrategy::convertFromSnakeCase),
              Value::object({{"snake_key", Value::integer(1)}}));
    EXPECT_EQ(encodeJSON(Value::object({{"camelKey", Value::integer(1)}}), KeyEncodingStrategy::convertToSnakeCase),
              R"({"camelKey":1})");
}

TEST(LocalServerJSONValue, ANumberBeyondADoubleFailsWithTheObjectAttemptsError)
{
    try {
        decode<Value>(boost::json::value{{"env", {{"LIMIT", -std::numeric_limits<double>::infinity()}}}});
        FAIL() << "decoded -infinity";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(error.path().toString(), "env.LIMIT");
    }
}

TEST(LocalServerJSONValue, FromAnyKeepsFlagsIntegersAndNumbersApart)
{
    EXPECT_EQ(Value::fromAny(boost::json::value(true)), Value::boolean(true));
    EXPECT_EQ(Value::fromAny(boost::json::value(1)), Value::integer(1));
    EXPECT_EQ(Value::fromAny(boost::json::value(1.0)), Value::number(1.0));
    EXPECT_EQ(Value::fromAny(boost::json::value(std::uint64_t{7})), Value::integer(7));
    EXPECT_EQ(Value::fromAny(boost::json::value(std::numeric_limits<std::uint64_t>::max())),
              Value::number(18446744073709551615.0));
    EXPECT_EQ(Value::fromAny(boost::json::array{}), Value::array({}));
    EXPECT_EQ(Value::fromAny(boost::json::object{}), Value::object({}));
    EXPECT_EQ(Value::fromAny(parse(R"({"a":[1,"b",null]})")),
              Value::object({{"a", Value::array({Value::integer(1), Value::string("b"), Value::null()})}}));
}

TEST(LocalServerJSONValue, FromAnyYieldsNothingWhenAnyPartCannotConvert)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(Value::fromAny(boost::json::value(nan)));
    EXPECT_FALSE(Value::fromAny(boost::json::array{"text", nan}));
    EXPECT_FALSE(Value::fromAny(boost::json::object{{"ok", 1}, {"bad", {{"deep", nan}}}}));
}

TEST(LocalServerJSONValue, EqualityAndHashing)
{
    EXPECT_NE(Value::integer(1), Value::number(1.0));
    EXPECT_NE(Value::integer(1), Value::boolean(true));
    EXPECT_NE(Value::null(), Value::integer(0));
    EXPECT_NE(Value::array({Value::integer(1)}), Value::array({Value::integer(1), Value::integer(1)}));
    const Value nan = Value::number(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NE(nan, nan);
    EXPECT_EQ(Value::number(-0.0), Value::number(0.0));
    EXPECT_EQ(Value::number(-0.0).hash(), Value::number(0.0).hash());

    const Value forward = decodeJSON<Value>(R"({"a":1,"b":[true,"x"],"c":{"d":null}})");
    const Value backward = decodeJSON<Value>(R"({"c":{"d":null},"b":[true,"x"],"a":1})");
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.hash(), backward.hash());

    // Same payload bits in different cases land in distinct buckets.
    const std::unordered_set<Value> set = {Value::null(), Value::boolean(false), Value::integer(0), Value::number(0.0),
                                           Value::string(""), Value::array({}), Value::object({}), forward, backward};
    EXPECT_EQ(set.size(), 8u);
}

TEST(LocalServerJSONValue, CopiesAreIndependent)
{
    Value original = Value::object({{"a", Value::array({Value::integer(1)})}});
    Value copy = original;
    copy = Value::object({{"a", Value::array({})}});
    EXPECT_EQ(original, Value::object({{"a", Value::array({Value::integer(1)})}}));
    EXPECT_EQ(original.kind(), Value::Case::object);
}

TEST(LocalServerJSONValue, NonFiniteNumberFailsToEncode)
{
    const Value value = Value::object({{"ratio", Value::number(std::numeric_limits<double>::infinity())}});
    try {
        encode(value);
        FAIL() << "encoded infinity";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.path().toString(), "ratio");
    }
}

} // namespace
} // namespace nuvlo::json
