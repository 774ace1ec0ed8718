#include "Settings/HotkeyManagement/HotkeyBindingParser.h"

#include <array>
#include <string>

#include "Services/Hotkeys/HotkeyBindingShapes.h"
#include "Services/Hotkeys/ModifierKey.h"

namespace nuvlo {

namespace {

// The order the double-press forms are compared in, and the leading symbols are looked for.
constexpr std::array<ModifierKey, 4> doublePressOrder{ModifierKey::option, ModifierKey::command, ModifierKey::control,
                                                      ModifierKey::shift};
constexpr std::array<ModifierKey, 4> leadingOrder{ModifierKey::command, ModifierKey::control, ModifierKey::option,
                                                  ModifierKey::shift};

} // namespace

HotkeyBinding HotkeyBindingParser::parse(std::string_view displayString, bool enabled)
{
    for (const auto key : doublePressOrder) {
        if (displayString == std::string(symbol(key)) + "+" + std::string(symbol(key)))
            return doublePressBinding(std::string(rawValue(key)), enabled);
    }
    auto binding = combinationBinding("", {}, enabled);
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const auto key : leadingOrder) {
            if (displayString.starts_with(symbol(key))) {
                binding.modifiers.emplace_back(rawValue(key));
                displayString.remove_prefix(symbol(key).size());
                stripped = true;
                break;
            }
        }
    }
    binding.key = std::string(displayString);
    return binding;
}

} // namespace nuvlo
