#include "App/Onboarding/SetupHotkeyError.h"

namespace nuvlo {

const char* SetupHotkeyError::what() const noexcept
{
    switch (kind_) {
    case Kind::unknownHotkey:
        return "I don't recognize that hotkey.";
    case Kind::notLoaded:
        return "I couldn't read your hotkeys yet. You can see and change them in Settings, Hotkeys.";
    case Kind::emptyKey:
        return "That shortcut has no key. Press the keys you want to use.";
    case Kind::invalidDoublePress:
        return "I can't use that double-press. Press a modifier key twice, such as Control.";
    case Kind::needsModifier:
        return "Add a modifier key such as Control or Option, so this shortcut doesn't fire while you type.";
    }
    return "";
}

std::string SetupHotkeyError::message(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const SetupHotkeyError*>(&error))
        return own->what();
    return "I couldn't read or save your hotkeys just now. You can change them in Settings, Hotkeys.";
}

} // namespace nuvlo
