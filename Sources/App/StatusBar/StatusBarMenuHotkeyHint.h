// A feature's global hot key written into its status-menu item: the title, a tab, and the keys as
// symbols in a smaller grey font at a right tab stop. The hint only shows the hot key; the menu
// does not answer to it as a key equivalent.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nuvlo::platform {
struct MenuItem;
}

namespace nuvlo {

// A hint already at the end of the item's title is replaced, not repeated.
void updateMenuItemWithHotkey(platform::MenuItem& item, const std::string& key, const std::vector<std::string>& modifiers,
                              bool isDoublePress, const std::optional<std::string>& doublePressKey);

} // namespace nuvlo
