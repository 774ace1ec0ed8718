// One warning for one hot-key row: what its binding collides with, and the sentence shown.
#pragma once

#include <array>
#include <string>

#include "Platform/JSON/RawTextEnum.h"
#include "Settings/HotkeyManagement/SystemShortcutConflict.h"

namespace nuvlo {

enum class HotkeyConflictKind { macShortcut, mediaKey, nuvloDuplicate };

constexpr std::array<json::RawCase<HotkeyConflictKind>, 3> rawCases(HotkeyConflictKind)
{
    return {{{HotkeyConflictKind::macShortcut, "mac_shortcut"},
             {HotkeyConflictKind::mediaKey, "media_key"},
             {HotkeyConflictKind::nuvloDuplicate, "nuvlo_duplicate"}}};
}

struct HotkeyConflict {
    std::string hotkeyId;
    HotkeyConflictKind kind = HotkeyConflictKind::macShortcut;
    std::string source;
    SystemShortcutConflict::Certainty certainty = SystemShortcutConflict::Certainty::possible;
    std::string message;
    bool operator==(const HotkeyConflict&) const = default;
};

} // namespace nuvlo
