// Enumerations that travel as their raw texts. An enumeration opts in by declaring, in its own namespace,
//     constexpr std::array<json::RawCase<Tone>, 2> rawCases(Tone) { return {{{Tone::warm, "warm"}, {Tone::direct, "direct"}}}; }
// listing every case in declaration order. Matching is exact: case-sensitive, no trimming.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

namespace nuvlo::json {

template <class E> struct RawCase {
    E value;
    std::string_view raw;
};

template <class E>
concept RawTextEnum = std::is_enum_v<E> && requires { rawCases(E{}); };

template <RawTextEnum E> constexpr std::string_view rawText(E value)
{
    for (const auto& entry : rawCases(E{})) {
        if (entry.value == value) {
            return entry.raw;
        }
    }
    return {};
}

template <RawTextEnum E> constexpr std::optional<E> fromRawText(std::string_view text)
{
    for (const auto& entry : rawCases(E{})) {
        if (entry.raw == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Every case, in the order the enumeration lists them.
template <RawTextEnum E> constexpr auto allCases()
{
    constexpr auto cases = rawCases(E{});
    std::array<E, cases.size()> values{};
    std::transform(cases.begin(), cases.end(), values.begin(), [](const RawCase<E>& entry) { return entry.value; });
    return values;
}

} // namespace nuvlo::json
