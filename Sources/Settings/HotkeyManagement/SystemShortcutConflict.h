// One collision of a user's hot key with a keyboard shortcut that macOS itself owns.
#pragma once

#include <array>
#include <string>

#include <boost/json/object.hpp>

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

    // As pages get it: "hotkeyId", "source", "certainty" ("exact" or "possible"), "message".
    boost::json::object payload() const;
};

constexpr std::array<json::RawCase<SystemShortcutConflict::Certainty>, 2> rawCases(SystemShortcutConflict::Certainty)
{
    return {{{SystemShortcutConflict::Certainty::exact, "exact"},
             {SystemShortcutConflict::Certainty::possible, "possible"}}};
}

} // namespace nuvlo
