// JSON of any shape kept as a value: the install and probe descriptions of a local tool server.
// Integers and other numbers stay apart (integer 1 is not number 1.0), as do flags and numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo::json {

class LocalServerJSONValue {
public:
    using Array = std::vector<LocalServerJSONValue>;
    using Object = std::map<std::string, LocalServerJSONValue>;
    // The alternatives' order is the case order; their indexes are the hash discriminators.
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object>;
    enum class Case { null, boolean, integer, number, string, array, object };

    LocalServerJSONValue() = default;  // null

    static LocalServerJSONValue null() { return {}; }
    static LocalServerJSONValue boolean(bool flag) { return LocalServerJSONValue(Storage(flag)); }
    static LocalServerJSONValue integer(std::int64_t value) { return LocalServerJSONValue(Storage(value)); }
    static LocalServerJSONValue number(double value) { return LocalServerJSONValue(Storage(value)); }
    static LocalServerJSONValue string(std::string text) { return LocalServerJSONValue(Storage(std::move(text))); }
    static LocalServerJSONValue array(Array elements) { return LocalServerJSONValue(Storage(std::move(elements))); }
    static LocalServerJSONValue object(Object members) { return LocalServerJSONValue(Storage(std::move(members))); }

    // A value as a page hands it over. Flags, integers and other numbers are told apart by their
    // boost::json kind; an unsigned number beyond the signed range becomes `number`. Yields nothing when
    // any part cannot be converted: a non-finite double, which no JSON text holds.
    static std::optional<LocalServerJSONValue> fromAny(const boost::json::value& value);

    // Tries null, flag, signed 64-bit integer, double, text, array, object, in that order. A number is
    // `integer` whenever Decoder::integer() reads it (so 5.0 too), else `number`. Only a number too
    // large for a double fits none of the seven; it fails with the object attempt's typeMismatch.
    static LocalServerJSONValue decode(const Decoder& in);
    // A non-finite `number` throws EncodingError.
    boost::json::value encode(const Encoder& out) const;

    Case kind() const noexcept { return static_cast<Case>(storage_.index()); }
    const Storage& storage() const noexcept { return storage_; }

    // Same case and equal payloads; doubles by floating-point equality (NaN is unequal to itself,
    // -0.0 equals 0.0), objects by their members regardless of order.
    friend bool operator==(const LocalServerJSONValue&, const LocalServerJSONValue&) = default;

    // Consistent with ==: discriminator first, then payload; -0.0 hashes as 0.0; objects independent
    // of member order.
    std::size_t hash() const noexcept;

private:
    explicit LocalServerJSONValue(Storage storage) : storage_(std::move(storage)) {}

    Storage storage_;
};

} // namespace nuvlo::json

template <> struct std::hash<nuvlo::json::LocalServerJSONValue> {
    std::size_t operator()(const nuvlo::json::LocalServerJSONValue& value) const noexcept { return value.hash(); }
};
