// The two shapes of a binding, built whole: a double press of a lone modifier (no key, no
// modifiers) and a key combination; both with an empty description.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {

inline HotkeyBinding doublePressBinding(std::string modifier, bool enabled = true)
{
    HotkeyBinding binding;
    binding.enabled = enabled;
    binding.isDoublePress = true;
    binding.doublePressKey = std::move(modifier);
    return binding;
}

inline HotkeyBinding combinationBinding(std::string key, std::vector<std::string> modifiers, bool enabled = true)
{
    HotkeyBinding binding;
    binding.key = std::move(key);
    binding.enabled = enabled;
    binding.modifiers = std::move(modifiers);
    return binding;
}

} // namespace nuvlo
