// The warnings shown before the user keeps a shortcut: clashes with another of this program's
// hot keys, with macOS keyboard shortcuts and with the media keys of F-keys. Values only, except
// readSystemState().
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Settings/HotkeyManagement/HotkeyConflict.h"
#include "Settings/HotkeyManagement/HotkeySystemState.h"

namespace nuvlo {

class HotkeyConflictEvaluator {
public:
    // Row id → binding.
    using Bindings = std::map<std::string, HotkeyBinding>;

    // Every conflict, ordered by row; conflicts of one row keep the order they were found in.
    static std::vector<HotkeyConflict> conflicts(const Bindings& bindings, const std::vector<HotkeyRowDefinition>& rows,
                                                 const HotkeySystemState& system);
    // The conflicts `rowId` would have with `proposed` in place of its binding, a clash with a
    // later row included.
    static std::vector<HotkeyConflict> conflicts(const std::string& rowId, const HotkeyBinding& proposed,
                                                 const Bindings& bindings, const std::vector<HotkeyRowDefinition>& rows,
                                                 const HotkeySystemState& system);
    static HotkeySystemState readSystemState();

    // Both enabled, and both double presses of the same modifier, or both combinations of the
    // same key (ignoring case; `first`'s not empty) with the same set of modifiers.
    static bool usesSameKeys(const HotkeyBinding& first, const HotkeyBinding& second);
};

} // namespace nuvlo
