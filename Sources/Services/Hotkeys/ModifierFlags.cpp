#include "Services/Hotkeys/ModifierFlags.h"

#include "Support/UnicodeText.h"

namespace nuvlo {

platform::KeyModifiers modifierFlags(const std::vector<std::string>& modifiers)
{
    using platform::KeyModifiers;
    KeyModifiers flags = KeyModifiers::none;
    for (const auto& name : modifiers) {
        const std::string lower = lowercased(name);
        if (lower == "cmd" || lower == "command")
            flags = flags | KeyModifiers::command;
        else if (lower == "ctrl" || lower == "control")
            flags = flags | KeyModifiers::control;
        else if (lower == "alt" || lower == "option")
            flags = flags | KeyModifiers::option;
        else if (lower == "shift")
            flags = flags | KeyModifiers::shift;
        else if (lower == "fn")
            flags = flags | KeyModifiers::function;
    }
    return flags;
}

} // namespace nuvlo
