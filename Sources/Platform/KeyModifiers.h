// Device-independent modifier flags of key events and key equivalents, with the platform's bit values.
#pragma once

#include <cstdint>

namespace nuvlo::platform {

enum class KeyModifiers : std::uint32_t {
    none = 0,
    capsLock = 1u << 16,
    shift = 1u << 17,
    control = 1u << 18,
    option = 1u << 19,
    command = 1u << 20,
    numericPad = 1u << 21,
    help = 1u << 22,
    function = 1u << 23,
};

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b)
{
    return KeyModifiers(std::uint32_t(a) | std::uint32_t(b));
}

constexpr KeyModifiers operator&(KeyModifiers a, KeyModifiers b)
{
    return KeyModifiers(std::uint32_t(a) & std::uint32_t(b));
}

constexpr bool contains(KeyModifiers set, KeyModifiers flags) { return (set & flags) == flags; }

} // namespace nuvlo::platform
