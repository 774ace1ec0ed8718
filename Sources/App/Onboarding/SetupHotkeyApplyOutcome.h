// What applying one requested hot key came to: saved (or free, for a check), or blocked by clashes.
#pragma once

#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Settings/HotkeyManagement/HotkeyConflict.h"

namespace nuvlo {

struct SetupHotkeyApplyOutcome {
    bool accepted = false;
    // Empty when accepted.
    std::vector<HotkeyConflict> conflicts;
    boost::json::array rows;

    // {"saved", "conflicts", "rows"}.
    boost::json::object payload() const;
};

} // namespace nuvlo
