// The binding a hot-key page sends when the user saves a shortcut; the setup assistant's page
// sends the same object.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {

struct HotkeySettingsBindingPayload {
    std::string key;
    bool enabled = false;
    std::vector<std::string> modifiers;
    bool isDoublePress = false;
    std::optional<std::string> doublePressKey;

    // "key" a string, "enabled" a number or boolean, "modifiers" an array of strings, or none;
    // "isDoublePress" false and "doublePressKey" absent unless given with those types. Names are
    // not checked here.
    static std::optional<HotkeySettingsBindingPayload> fromRaw(const boost::json::object& raw);

    // The binding this payload makes, with the description it keeps.
    HotkeyBinding binding(std::string description) const;

    bool operator==(const HotkeySettingsBindingPayload&) const = default;
};

} // namespace nuvlo
