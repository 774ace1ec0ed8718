// The keys the conflict evaluation compares with macOS shortcuts, by upper-case name.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace nuvlo {

class HotkeyKeyCodes {
public:
    // "A"–"Z", "0"–"9", "SPACE" and "F1"–"F12" with their virtual key codes.
    static const std::map<std::string, std::uint16_t>& codes();
    // "F1"–"F12".
    static const std::set<std::string>& functionKeys();
};

} // namespace nuvlo
