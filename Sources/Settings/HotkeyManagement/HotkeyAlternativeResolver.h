// Proposes, for rows whose binding is in conflict, the first free shortcut of a short fixed list.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Settings/HotkeyManagement/HotkeySystemState.h"

namespace nuvlo {

class HotkeyAlternativeResolver {
public:
    using Bindings = std::map<std::string, HotkeyBinding>;

    // The candidates of a row id, in the order they are tried; none for an unknown id.
    static std::vector<HotkeyBinding> candidates(const std::string& rowId);
    // The first candidate, other than the current binding, without any conflict; none without a
    // current binding or when every candidate conflicts.
    static std::optional<HotkeyBinding> alternative(const std::string& rowId, const Bindings& bindings,
                                                    const std::vector<HotkeyRowDefinition>& rows,
                                                    const HotkeySystemState& system);
    // Row by row in the given order, each tried against the alternatives chosen before it.
    static Bindings alternatives(const std::vector<std::string>& rowIds, const Bindings& bindings,
                                 const std::vector<HotkeyRowDefinition>& rows, const HotkeySystemState& system);
};

} // namespace nuvlo
