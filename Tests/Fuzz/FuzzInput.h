// What every fuzz target is given: one input's bytes, which it must survive whatever they are.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace nuvlo::fuzz {

using Input = std::span<const std::uint8_t>;

inline std::string_view text(Input input)
{
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

// A property the code promises broke: stop here, so the fuzzer keeps the input.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace nuvlo::fuzz
