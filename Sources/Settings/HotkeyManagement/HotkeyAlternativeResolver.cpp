#include "Settings/HotkeyManagement/HotkeyAlternativeResolver.h"

#include "Services/Hotkeys/HotkeyBindingShapes.h"
#include "Settings/HotkeyManagement/HotkeyConflictEvaluator.h"

namespace nuvlo {

namespace {

std::vector<HotkeyBinding> doublePresses()
{
    return {doublePressBinding("control"), doublePressBinding("option"), doublePressBinding("command"), doublePressBinding("shift")};
}

} // namespace

std::vector<HotkeyBinding> HotkeyAlternativeResolver::candidates(const std::string& rowId)
{
    if (rowId == "transcribe_audio" || rowId == "assistant_session")
        return doublePresses();
    if (rowId == "agent_task")
        return {combinationBinding("Space", {"option", "shift"}), combinationBinding("Space", {"control", "option"}),
                combinationBinding("Space", {"control", "shift"}), combinationBinding("Space", {"command", "option", "shift"})};
    if (rowId == "conversation_toggle")
        return {combinationBinding("C", {"control", "option"}), combinationBinding("C", {"control", "option", "shift"}),
                combinationBinding("V", {"control", "option"})};
    if (rowId == "home_board_toggle")
        return {combinationBinding("H", {"control", "option"}), combinationBinding("B", {"control", "option", "shift"}),
                combinationBinding("J", {"control", "option"})};
    return {};
}

std::optional<HotkeyBinding> HotkeyAlternativeResolver::alternative(const std::string& rowId, const Bindings& bindings,
                                                                    const std::vector<HotkeyRowDefinition>& rows,
                                                                    const HotkeySystemState& system)
{
    const auto current = bindings.find(rowId);
    if (current == bindings.end())
        return std::nullopt;
    for (const auto& candidate : candidates(rowId)) {
        if (HotkeyConflictEvaluator::usesSameKeys(candidate, current->second))
            continue;
        if (HotkeyConflictEvaluator::conflicts(rowId, candidate, bindings, rows, system).empty())
            return candidate;
    }
    return std::nullopt;
}

HotkeyAlternativeResolver::Bindings HotkeyAlternativeResolver::alternatives(const std::vector<std::string>& rowIds,
                                                                            const Bindings& bindings,
                                                                            const std::vector<HotkeyRowDefinition>& rows,
                                                                            const HotkeySystemState& system)
{
    auto chosen = bindings;
    Bindings result;
    for (const auto& rowId : rowIds) {
        if (auto found = alternative(rowId, chosen, rows, system)) {
            chosen[rowId] = *found;
            result[rowId] = std::move(*found);
        }
    }
    return result;
}

} // namespace nuvlo
