// The five hot-key rows the user can edit, and the default binding of each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {

struct HotkeyRowDefinition {
    // The binding id, as the backend names the action ("agent_task").
    std::string id;
    std::string title;
    std::optional<std::string> subtitle;
    bool operator==(const HotkeyRowDefinition&) const = default;
};

class HotkeyRowCatalog {
public:
    static const std::vector<HotkeyRowDefinition>& rows();
    // The default of a row id, compared exactly; a disabled binding without a key for any other id.
    static HotkeyBinding defaultBinding(const std::string& id);
};

} // namespace nuvlo
