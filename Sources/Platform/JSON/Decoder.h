// A view of one JSON value being decoded, together with the key strategy of the whole decode.
// It refers to the value; the value must outlive it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "Platform/JSON/DecodingError.h"
#include "Platform/JSON/KeyConversion.h"

namespace nuvlo::json {

class ArrayDecoder;
class ObjectDecoder;

class Decoder {
public:
    explicit Decoder(const boost::json::value& value, KeyDecodingStrategy keys = KeyDecodingStrategy::useDefaultKeys);

    const boost::json::value& value() const noexcept { return *value_; }
    KeyDecodingStrategy keyStrategy() const noexcept { return keys_; }
    bool isNull() const noexcept { return value_->is_null(); }

    // The value read as one JSON type; another type throws typeMismatch, null valueNotFound.
    bool boolean() const;
    // Any JSON number that is exactly a signed 64-bit integer (5, 5.0, 5e0); 5.5 or 2^63 is dataCorrupted.
    std::int64_t integer() const;
    // The value as integer() reads it, or nullopt where integer() would fail; never throws.
    std::optional<std::int64_t> integerIfExact() const noexcept;
    // Any JSON number that is finite; one too large for a double is dataCorrupted.
    double number() const;
    std::string_view string() const;
    ObjectDecoder object() const;
    ArrayDecoder array() const;

    // The value decoded as T: bool, integers (any number whose whole value T holds; json::integerValue), double, float, std::string, Date, boost::json::value,
    // raw-text enumerations, std::vector, maps from std::string, and records with a static decode.
    // Defined in "Platform/JSON/Coding.h".
    template <class T> T decode() const;

    // A decoder for a value inside this one, with the same key strategy.
    Decoder nested(const boost::json::value& value) const { return Decoder(value, keys_); }

    // Failures for record code to throw: `throw in.dataCorrupted("...")`.
    DecodingError typeMismatch(std::string_view expected) const;
    DecodingError dataCorrupted(std::string description) const;
    // dataCorrupted for a number that is no whole number within [lowest, highest].
    DecodingError integerOutOfRange(std::int64_t lowest, std::uint64_t highest) const;

private:
    const boost::json::value* value_;
    KeyDecodingStrategy keys_;
};

} // namespace nuvlo::json
