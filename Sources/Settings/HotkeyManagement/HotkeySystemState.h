// What the conflict evaluation reads of the Mac: its shortcuts, Siri's, how F-keys behave and
// the system's major version.
#pragma once

#include <optional>

#include <boost/json/object.hpp>

namespace nuvlo {

struct HotkeySystemState {
    // Symbolic hot keys by their id as decimal text.
    std::optional<boost::json::object> symbolicHotKeys;
    std::optional<boost::json::object> siriPreferences;
    // F1 to F12 act as ordinary keys without fn.
    bool functionKeysAreStandard = false;
    int macOSMajorVersion = 0;
};

} // namespace nuvlo
