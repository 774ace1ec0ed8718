#include "Platform/JSON/Decoder.h"

#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "Platform/JSON/ArrayDecoder.h"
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

std::optional<std::int64_t> Decoder::integerIfExact() const noexcept
{
    const boost::json::value& value = *value_;
    if (!value.is_number()) {
        return std::nullopt;
    }
    if (const auto* integer = value.if_int64()) {
        return *integer;
    }
    if (const auto* unsignedInteger = value.if_uint64()) {
        if (std::in_range<std::int64_t>(*unsignedInteger)) {
            return static_cast<std::int64_t>(*unsignedInteger);
        }
        return std::nullopt;
    }
    const double number = value.as_double();
    // 2^63 is the first double beyond the signed range; every double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (std::trunc(number) == number && number >= -limit && number < limit) {
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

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
    throw dataCorrupted(fmt::format("The number {} does not fit a signed 64-bit integer.", value_->to_number<double>()));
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
