// The hardware key codes the editor handles itself rather than passing on as typed text.
#pragma once

#include <cstdint>

namespace nuvlo::editorKeys {

inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t enterKey = 76;
inline constexpr std::uint16_t deleteKey = 51;
inline constexpr std::uint16_t escapeKey = 53;

} // namespace nuvlo::editorKeys
