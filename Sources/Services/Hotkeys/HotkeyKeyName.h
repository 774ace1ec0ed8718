// The key names a binding may hold, and the virtual key code each stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvlo {

inline constexpr std::uint16_t escapeKeyCode = 53;

// The key of a name, in any case: "F1"–"F12", "space", "return"/"enter", "tab", "escape"/"esc",
// "delete"/"backspace", "up", "down", "left", "right", the symbols that shortcut capture writes
// for Return, Tab, Delete, Escape and the arrows, or one letter, digit, blank or punctuation
// character of the main keyboard. None for any other name, the empty one included.
std::optional<std::uint16_t> hotKeyCode(std::string_view name);

} // namespace nuvlo
