// A moment in UTC, from year 1 to 9999 and beyond, to the nanosecond: whole seconds since 1970 in 64 bits
// and the nanoseconds within that second. The system clock's time_point counts nanoseconds in 64 bits,
// which spans only the years 1678 to 2262.
#pragma once

#include <chrono>
#include <compare>
#include <concepts>
#include <cstddef>
#include <optional>

namespace nuvlo::json {

class Date {
public:
    constexpr Date() = default;

    // `fraction` may be negative or a second or more: it is carried into the seconds.
    constexpr Date(std::chrono::sys_seconds seconds, std::chrono::nanoseconds fraction)
        : seconds_(seconds + std::chrono::floor<std::chrono::seconds>(fraction)),
          fraction_(fraction - std::chrono::floor<std::chrono::seconds>(fraction))
    {
    }

    // Any moment of the system clock, at nanoseconds or coarser (2024-05-01 as sys_days, now()).
    template <class Duration>
        requires std::convertible_to<Duration, std::chrono::nanoseconds>
    constexpr Date(std::chrono::sys_time<Duration> time)
        : Date(std::chrono::floor<std::chrono::seconds>(time),
               std::chrono::duration_cast<std::chrono::nanoseconds>(time - std::chrono::floor<std::chrono::seconds>(time)))
    {
    }

    constexpr std::chrono::sys_seconds seconds() const noexcept { return seconds_; }
    // In [0, 1 s).
    constexpr std::chrono::nanoseconds fraction() const noexcept { return fraction_; }

    // The same moment on the system clock, or nullopt outside its range.
    std::optional<std::chrono::system_clock::time_point> timePoint() const noexcept;

    friend constexpr Date operator+(Date date, std::chrono::nanoseconds offset)
    {
        return Date(date.seconds_, date.fraction_ + offset);
    }
    friend constexpr Date operator-(Date date, std::chrono::nanoseconds offset) { return date + -offset; }

    friend constexpr bool operator==(const Date&, const Date&) = default;
    friend constexpr auto operator<=>(const Date&, const Date&) = default;

private:
    std::chrono::sys_seconds seconds_{};
    std::chrono::nanoseconds fraction_{};
};

// For boost::hash, so records holding dates can have a field-list hash.
std::size_t hash_value(const Date& date) noexcept;

} // namespace nuvlo::json
