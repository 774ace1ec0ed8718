// Board tabs whose content opens in another feature's own window rather than a detached board
// window: the conversation widget, the agent-task result widget and the meeting window.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace nuvlo {

struct NuvloBoardNativeTabWindowRegistry {
    using Openers = std::map<std::string, std::function<void()>>;

    static const Openers& productionOpeners();
    // Runs the tab's opener from `openers` (the production ones when none); false, logging the
    // refusal, for a tab without one.
    static bool open(const std::string& tabId, const std::optional<Openers>& openers = std::nullopt);
};

} // namespace nuvlo
