#include "Services/Hotkeys/HotkeyBinding.h"

#include <array>
#include <string_view>
#include <utility>

#include "Services/Hotkeys/ModifierFlags.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> modifierSymbols{{
    {"command", "⌘"},
    {"cmd", "⌘"},
    {"option", "⌥"},
    {"alt", "⌥"},
    {"control", "⌃"},
    {"ctrl", "⌃"},
    {"shift", "⇧"},
}};

// An unknown name stands for itself, in its own case.
std::string modifierSymbol(const std::string& name)
{
    const std::string lower = lowercased(name);
    for (const auto& [modifier, symbol] : modifierSymbols)
        if (lower == modifier)
            return std::string(symbol);
    return name;
}

} // namespace

std::string HotkeyBinding::displayString() const
{
    if (isDoublePressBinding()) {
        const std::string symbol = modifierSymbol(*doublePressKey);
        return symbol + symbol;
    }
    std::string text;
    for (const auto& modifier : modifiers)
        text += modifierSymbol(modifier);
    text += lowercased(key) == "space" ? std::string("␣") : uppercased(key);
    return text;
}

std::string HotkeyBinding::description() const
{
    std::string text;
    if (isDoublePressBinding()) {
        const std::string symbol = modifierSymbol(*doublePressKey);
        text = symbol + "+" + symbol;
    } else {
        for (const auto& modifier : modifiers)
            text += modifier + "+";
        text += key;
    }
    return text + (enabled ? " (enabled)" : " (disabled)");
}

platform::KeyModifiers HotkeyBinding::modifierFlags() const { return nuvlo::modifierFlags(modifiers); }

} // namespace nuvlo
