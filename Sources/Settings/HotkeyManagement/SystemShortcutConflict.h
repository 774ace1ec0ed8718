// One collision of a user's hot key with a keyboard shortcut that macOS itself owns.
#pragma once

#include <array>
#include <string>

#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

struct SystemShortcutConflict {
    enum class Certainty { exact, possible };

    // The row id of the hot key ("agent_task").
    std::string hotkeyId;
    // The system shortcut in words ("Spotlight", "Siri").
    std::string source;
    Certainty certainty = Certainty::possible;
    // The finished sentence for the user.
    std::string message;
    bool operator==(const SystemShortcutConflict&) const = default;
};

constexpr std::array<json::RawCase<SystemShortcutConflict::Certainty>, 2> rawCases(SystemShortcutConflict::Certainty)
{
    return {{{SystemShortcutConflict::Certainty::exact, "exact"},
             {SystemShortcutConflict::Certainty::possible, "possible"}}};
}

} // namespace nuvlo
