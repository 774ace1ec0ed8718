// Turns a shortcut's display string, as shortcut capture writes it, back into a binding.
#pragma once

#include <string_view>

#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {

class HotkeyBindingParser {
public:
    // "⌥+⌥" (and the same for ⌘, ⌃, ⇧) is a double press of that modifier; otherwise the leading
    // modifier symbols become modifier names, in order, and the rest is the key. Never fails.
    static HotkeyBinding parse(std::string_view displayString, bool enabled);
};

} // namespace nuvlo
