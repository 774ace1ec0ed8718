#include "App/Onboarding/SetupHotkeyPayload.h"

#include <algorithm>
#include <iterator>

#include "App/Onboarding/SetupHotkeyError.h"
#include "Services/Hotkeys/ModifierKey.h"
#include "Settings/HotkeyManagement/HotkeyAlternativeResolver.h"
#include "Settings/HotkeyManagement/HotkeyConflictEvaluator.h"
#include "Settings/HotkeyManagement/HotkeyKeyCodes.h"
#include "Settings/HotkeyManagement/HotkeySettingsWebView.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

boost::json::object SetupHotkeyPayload::binding(const HotkeyBinding& binding)
{
    return HotkeySettingsWebView::bindingObject(binding);
}

boost::json::object SetupHotkeyPayload::conflict(const HotkeyConflict& conflict)
{
    return {{"hotkeyId", conflict.hotkeyId},
            {"kind", json::rawText(conflict.kind)},
            {"source", conflict.source},
            {"certainty", json::rawText(conflict.certainty)},
            {"message", conflict.message}};
}

boost::json::array SetupHotkeyPayload::conflicts(const std::vector<HotkeyConflict>& conflicts)
{
    boost::json::array dictionaries;
    for (const auto& each : conflicts)
        dictionaries.emplace_back(conflict(each));
    return dictionaries;
}

boost::json::array SetupHotkeyPayload::rows(const Bindings& bindings, const std::vector<HotkeyRowDefinition>& rows,
                                            const HotkeySystemState& system)
{
    const auto all = HotkeyConflictEvaluator::conflicts(bindings, rows, system);
    std::vector<std::string> clashing;
    for (const auto& row : rows)
        if (std::ranges::any_of(all, [&row](const HotkeyConflict& each) { return each.hotkeyId == row.id; }))
            clashing.push_back(row.id);
    const auto proposals = HotkeyAlternativeResolver::alternatives(clashing, bindings, rows, system);
    boost::json::array dictionaries;
    for (const auto& row : rows) {
        const auto found = bindings.find(row.id);
        const auto current = found != bindings.end() ? found->second : HotkeyRowCatalog::defaultBinding(row.id);
        std::vector<HotkeyConflict> own;
        std::ranges::copy_if(all, std::back_inserter(own), [&row](const HotkeyConflict& each) { return each.hotkeyId == row.id; });
        const auto proposal = proposals.find(row.id);
        dictionaries.emplace_back(boost::json::object{
            {"id", row.id},
            {"title", row.title},
            {"binding", binding(current)},
            {"conflicts", conflicts(own)},
            {"alternative", proposal != proposals.end() ? boost::json::value(binding(proposal->second)) : nullptr}});
    }
    return dictionaries;
}

void SetupHotkeyPayload::validate(const HotkeyBinding& binding)
{
    if (binding.isDoublePress) {
        if (!binding.doublePressKey || !modifierKeyFrom(*binding.doublePressKey))
            throw SetupHotkeyError(SetupHotkeyError::Kind::invalidDoublePress);
        return;
    }
    const auto key = trimmingWhiteSpace(binding.key);
    if (key.empty())
        throw SetupHotkeyError(SetupHotkeyError::Kind::emptyKey);
    if (std::ranges::any_of(binding.modifiers, [](const std::string& name) { return modifierKeyFrom(name).has_value(); }))
        return;
    if (!HotkeyKeyCodes::functionKeys().contains(uppercased(key)))
        throw SetupHotkeyError(SetupHotkeyError::Kind::needsModifier);
}

} // namespace nuvlo
