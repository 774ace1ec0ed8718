// JSON numbers at the edges of the integer types the client keeps and of the clock's range, as a
// backend or a page may send them, and what each reading rule makes of them; none where the rule
// refuses the number.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace nuvlo::testing {

struct OutsideNumber {
    // The number's JSON text: a double unless written without fraction and exponent.
    const char* text;
    std::optional<std::int64_t> signed64;
    std::optional<std::int64_t> signed64Truncated;
    std::optional<std::int32_t> signed32;
    std::optional<std::int32_t> signed32Truncated;
    std::optional<std::uint64_t> unsigned64;
    std::optional<std::uint64_t> unsigned64Truncated;
    std::optional<std::uint32_t> unsigned32Truncated;
};

inline const std::vector<OutsideNumber>& outsideNumbers()
{
    constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
    constexpr auto uint64Max = std::numeric_limits<std::uint64_t>::max();
    constexpr std::nullopt_t none = std::nullopt;
    static const std::vector<OutsideNumber> numbers = {
        {"1e111", none, none, none, none, none, none, none},
        {"-1e111", none, none, none, none, none, none, none},
        {"9.3e18", none, none, none, none, 9'300'000'000'000'000'000u, 9'300'000'000'000'000'000u, none},
        // 2^63, -2^63 and the double below it, 2^64.
        {"9.223372036854775808e18", none, none, none, none, 9'223'372'036'854'775'808u, 9'223'372'036'854'775'808u, none},
        {"-9.223372036854775808e18", int64Min, int64Min, none, none, none, none, none},
        {"-9.223372036854777856e18", none, none, none, none, none, none, none},
        {"1.8446744073709551616e19", none, none, none, none, none, none, none},
        {"1.5", none, 1, none, 1, none, 1, 1},
        {"-0.0", 0, 0, 0, 0, 0, 0, 0},
        {"1e-300", none, 0, none, 0, none, 0, 0},
        {"4.0", 4, 4, 4, 4, 4, 4, 4},
        {"9223372036854775807", int64Max, int64Max, none, none, std::uint64_t(int64Max), std::uint64_t(int64Max), none},
        {"18446744073709551615", none, none, none, none, uint64Max, uint64Max, none},
        // Beyond 32 bits, yet as seconds too long for a clock of nanoseconds once added to now, or
        // at all: 9223372036 s is the last whole second such a clock holds from zero.
        {"9223372036", 9'223'372'036, 9'223'372'036, none, none, 9'223'372'036u, 9'223'372'036u, none},
        {"1e10", 10'000'000'000, 10'000'000'000, none, none, 10'000'000'000u, 10'000'000'000u, none},
        {"1e15", 1'000'000'000'000'000, 1'000'000'000'000'000, none, none, 1'000'000'000'000'000u,
         1'000'000'000'000'000u, none},
    };
    return numbers;
}

} // namespace nuvlo::testing
