// The four modifier keys that can be double-pressed alone, in the order a modifier change is
// scanned, with their platform flags and symbols.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Platform/KeyModifiers.h"

namespace nuvlo {

enum class ModifierKey { option, command, control, shift };

inline constexpr std::array<ModifierKey, 4> allModifierKeys{ModifierKey::option, ModifierKey::command,
                                                            ModifierKey::control, ModifierKey::shift};

// "option", "command", "control", "shift".
std::string_view rawValue(ModifierKey key);
// Only the four raw values, exactly.
std::optional<ModifierKey> modifierKeyFromRawValue(std::string_view raw);
// A modifier name in any case, aliases "alt", "cmd" and "ctrl" included; none for any other.
std::optional<ModifierKey> modifierKeyFrom(std::string_view name);

platform::KeyModifiers flag(ModifierKey key);
// "⌥", "⌘", "⌃", "⇧".
std::string_view symbol(ModifierKey key);

} // namespace nuvlo
