// A JSON number read as one of the integer types the client keeps. The one way a number from
// outside becomes an integer: the range is checked on the number itself, so nothing converts a
// double that does not fit.
#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace nuvlo::json {

// What becomes of a number with a fraction: it is no integer, or it is cut toward zero.
enum class Fraction { refused, truncated };

template <class T>
concept KeptInteger = std::integral<T> && !std::same_as<T, bool>;

namespace detail {

// `number` when it is whole (cut toward zero where `fraction` allows) and lies in [lowest, limit);
// none otherwise, NaN and the infinities included.
std::optional<double> wholeNumberWithin(double number, Fraction fraction, double lowest, double limit) noexcept;

} // namespace detail

// `number` as a T when its whole value (a fraction cut toward zero where `fraction` allows) is one
// T holds; none otherwise, NaN and the infinities included. Also for a double a record or a page
// carried: the one way such a double becomes an integer.
template <KeptInteger T> std::optional<T> integerFromDouble(double number, Fraction fraction = Fraction::refused) noexcept
{
    // 2^digits, the first whole number beyond T: a power of two, so exact as a double.
    constexpr double limit = 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    constexpr double lowest = std::is_signed_v<T> ? -limit : 0.0;
    const auto whole = detail::wholeNumberWithin(number, fraction, lowest, limit);
    return whole ? std::optional<T>(static_cast<T>(*whole)) : std::nullopt;
}

// `value` as a T: an integer T holds, or a double whose whole value T holds; none for anything else
// (no number, a fraction refused, outside T's range).
template <KeptInteger T>
std::optional<T> integerValue(const boost::json::value& value, Fraction fraction = Fraction::refused) noexcept
{
    if (const auto* number = value.if_int64())
        return std::in_range<T>(*number) ? std::optional<T>(static_cast<T>(*number)) : std::nullopt;
    if (const auto* number = value.if_uint64())
        return std::in_range<T>(*number) ? std::optional<T>(static_cast<T>(*number)) : std::nullopt;
    const auto* number = value.if_double();
    return number ? integerFromDouble<T>(*number, fraction) : std::nullopt;
}

// The member `key` of `object` as integerValue reads it; none when it is missing.
template <KeptInteger T>
std::optional<T> integerMember(const boost::json::object& object, std::string_view key,
                               Fraction fraction = Fraction::refused) noexcept
{
    const auto* value = object.if_contains(key);
    return value ? integerValue<T>(*value, fraction) : std::nullopt;
}

} // namespace nuvlo::json
