// Which of the user's hot keys collide with shortcuts macOS owns: the input-source switch,
// Spotlight, Dictation and Siri's keyboard shortcut. It reads the system's preferences and
// changes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Settings/HotkeyManagement/SystemShortcutConflict.h"

namespace nuvlo {

class SystemShortcutConflictDetector {
public:
    // The modifier bits of key events, as macOS stores them for its shortcuts.
    static constexpr std::uint32_t shiftBit = 0x20000;
    static constexpr std::uint32_t controlBit = 0x40000;
    static constexpr std::uint32_t optionBit = 0x80000;
    static constexpr std::uint32_t commandBit = 0x100000;
    static constexpr std::uint32_t modifierMask = shiftBit | controlBit | optionBit | commandBit;

    struct SystemState {
        // "AppleSymbolicHotKeys" of "com.apple.symbolichotkeys": decimal id → entry.
        std::optional<boost::json::object> symbolicHotKeys;
        // "KeyboardShortcutSAE", "KeyboardShortcutPreSAE" and "AssistantEnabled"; none when empty.
        std::optional<boost::json::object> siriPreferences;
    };

    // Read afresh on every call.
    static SystemState readSystemState();

    // Row after row, in the order of `rows`: the Dictation or symbolic conflicts, then at most one
    // of Siri. Rows without a binding or with a disabled one have none.
    static std::vector<SystemShortcutConflict> conflicts(const std::map<std::string, HotkeyBinding>& bindings,
                                                         const std::vector<HotkeyRowDefinition>& rows,
                                                         const std::optional<boost::json::object>& symbolicHotKeys,
                                                         const std::optional<boost::json::object>& siriPreferences,
                                                         int macOSMajorVersion);

    // The OR of the binding's modifier bits ("alt", "cmd", "ctrl" too, any case); none when a
    // name is not a modifier.
    static std::optional<std::uint32_t> bindingMask(const HotkeyBinding& binding);
    // The modifier bits of a symbolic hot key's flags, as the system's preferences hold them.
    static std::uint32_t maskedFlags(double flags);

    // The conflicts of the default bindings on this Mac, as page dictionaries with "hotkeyId",
    // "source", "certainty" and "message".
    static std::vector<boost::json::object> defaultHotkeyConflictPayloads();
};

} // namespace nuvlo
