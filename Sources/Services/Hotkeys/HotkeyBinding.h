// One action's shortcut as the backend stores it: a key with modifiers, or a double press of a
// lone modifier key. A plain value: display text, modifier flags and its JSON form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"
#include "Platform/KeyModifiers.h"

namespace nuvlo {

struct HotkeyBinding {
    std::string key{};
    bool enabled = false;
    std::vector<std::string> modifiers{};
    std::string hotkeyDescription{};
    bool isDoublePress = false;
    std::optional<std::string> doublePressKey{};

    static constexpr auto fields()
    {
        using T = HotkeyBinding;
        return json::fields(json::required("key", &T::key), json::required("enabled", &T::enabled),
                            json::required("modifiers", &T::modifiers),
                            json::defaulted("description", &T::hotkeyDescription),
                            json::defaulted("is_double_press", &T::isDoublePress),
                            json::optional("double_press_key", &T::doublePressKey));
    }

    // Only a double press that names its key counts as one; otherwise it is a combination.
    bool isDoublePressBinding() const { return isDoublePress && doublePressKey.has_value(); }

    // As the user sees it: "⇧⌘K", "⌥␣", "⌘⌘".
    std::string displayString() const;
    // One diagnostic line: "control+option+B (disabled)", "⌘+⌘ (enabled)".
    std::string description() const;
    platform::KeyModifiers modifierFlags() const;
};

} // namespace nuvlo
