#include "Platform/JSON/Decoder.h"

#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "Platform/JSON/ArrayDecoder.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/ObjectDecoder.h"

namespace nuvlo::json {
namespace {

std::string_view kindName(boost::json::kind kind)
{
    switch (kind) {
    case boost::json::kind::null: return "null";
    case boost::json::kind::bool_: return "a flag";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_: return "a number";
    case boost::json::kind::string: return "a string";
    case boost::json::kind::array: return "an array";
    case boost::json::kind::object: return "an object";
    }
    return "an unknown value";
}

} // namespace

std::optional<std::int64_t> Decoder::integerIfExact() const noexcept { return integerValue<std::int64_t>(*value_); }

Decoder::Decoder(const boost::json::value& value, KeyDecodingStrategy keys) : value_(&value), keys_(keys) {}

DecodingError Decoder::typeMismatch(std::string_view expected) const
{
    if (isNull()) {
        return DecodingError(DecodingError::Kind::valueNotFound,
                             fmt::format("Expected {} but found null instead.", expected));
    }
    return DecodingError(DecodingError::Kind::typeMismatch,
                         fmt::format("Expected {} but found {} instead.", expected, kindName(value_->kind())));
}

DecodingError Decoder::dataCorrupted(std::string description) const
{
    return DecodingError(DecodingError::Kind::dataCorrupted, std::move(description));
}

DecodingError Decoder::integerOutOfRange(std::int64_t lowest, std::uint64_t highest) const
{
    return dataCorrupted(fmt::format("The number {} is no whole number from {} to {}.", value_->to_number<double>(), lowest, highest));
}

bool Decoder::boolean() const
{
    if (const bool* flag = value_->if_bool()) {
        return *flag;
    }
    throw typeMismatch("a flag");
}

std::int64_t Decoder::integer() const
{
    if (!value_->is_number()) {
        throw typeMismatch("an integer");
    }
    if (auto integer = integerIfExact()) {
        return *integer;
    }
    throw integerOutOfRange(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

double Decoder::number() const
{
    if (!value_->is_number()) {
        throw typeMismatch("a number");
    }
    // Only a value built in code holds infinity (the parser refuses such a number); no record can hold that.
    const double number = value_->to_number<double>();
    if (!std::isfinite(number)) {
        throw dataCorrupted("The number is too large to be represented.");
    }
    return number;
}

std::string_view Decoder::string() const
{
    if (const auto* text = value_->if_string()) {
        return *text;
    }
    throw typeMismatch("a string");
}

ObjectDecoder Decoder::object() const
{
    if (const auto* members = value_->if_object()) {
        return ObjectDecoder(*members, keys_);
    }
    throw typeMismatch("an object");
}

ArrayDecoder Decoder::array() const
{
    if (const auto* elements = value_->if_array()) {
        return ArrayDecoder(*elements, keys_);
    }
    throw typeMismatch("an array");
}

} // namespace nuvlo::json
