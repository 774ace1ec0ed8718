// What switching the clashing hot keys came to: the rows moved to an alternative, and those left.
#pragma once

#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {

struct SetupHotkeyChange {
    std::string id;
    std::string title;
    HotkeyBinding from;
    HotkeyBinding to;
    // What it clashed with.
    std::string reason;
};

struct SetupHotkeyUnresolved {
    std::string id;
    std::string title;
    std::string message;
};

struct SetupHotkeyResolveOutcome {
    std::vector<SetupHotkeyChange> changes;
    std::vector<SetupHotkeyUnresolved> unresolved;

    // {"changes": [{"id", "title", "from", "to", "reason"}], "unresolved": [{"id", "title", "message"}]}.
    boost::json::object payload() const;
};

} // namespace nuvlo
