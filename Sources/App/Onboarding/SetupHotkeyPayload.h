// The setup page's hot-key dictionaries (bindings, conflicts, rows with their proposed
// alternatives) and the check of a requested binding before it is stored. Values only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Settings/HotkeyManagement/HotkeyConflict.h"
#include "Settings/HotkeyManagement/HotkeySystemState.h"

namespace nuvlo {

struct SetupHotkeyPayload {
    using Bindings = std::map<std::string, HotkeyBinding>;

    // "key", "enabled", "modifiers", "isDoublePress", "doublePressKey" (null when none).
    static boost::json::object binding(const HotkeyBinding& binding);
    static boost::json::object conflict(const HotkeyConflict& conflict);
    static boost::json::array conflicts(const std::vector<HotkeyConflict>& conflicts);
    // One row per definition, in their order: its binding (the row's default when `bindings` lack
    // it), its conflicts and a conflict-free alternative or null.
    static boost::json::array rows(const Bindings& bindings, const std::vector<HotkeyRowDefinition>& rows,
                                   const HotkeySystemState& system);
    // Throws SetupHotkeyError: a double press needs a modifier as its key; otherwise the key must
    // not be blank and needs a modifier unless it is F1 to F12.
    static void validate(const HotkeyBinding& binding);
};

} // namespace nuvlo
