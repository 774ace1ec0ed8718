#include "Settings/HotkeyManagement/HotkeyConflictEvaluator.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/SystemPreferences.h"
#include "Services/Hotkeys/ModifierKey.h"
#include "Settings/HotkeyManagement/HotkeyKeyCodes.h"
#include "Settings/HotkeyManagement/SystemShortcutConflictDetector.h"
#include "Support/UnicodeText.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using Certainty = SystemShortcutConflict::Certainty;
using Bindings = HotkeyConflictEvaluator::Bindings;

const std::map<std::string, std::string>& shortcutNames()
{
    static const std::map<std::string, std::string> names{
        {"27", "the macOS shortcut that moves focus to the next window"},
        {"28", "the macOS screenshot shortcut"},
        {"29", "the macOS screenshot shortcut"},
        {"30", "the macOS screenshot shortcut"},
        {"31", "the macOS screenshot shortcut"},
        {"32", "the macOS shortcut for Mission Control"},
        {"33", "the macOS shortcut for Application windows"},
        {"36", "the macOS shortcut for Show Desktop"},
        {"52", "the macOS shortcut that turns Dock hiding on or off"},
        {"79", "the macOS shortcut that moves left a space"},
        {"81", "the macOS shortcut that moves right a space"},
        {"164", "the macOS Dictation shortcut"},
    };
    return names;
}

std::string macShortcutName(const std::string& id)
{
    std::string_view digits = id;
    // A leading "-" is read by from_chars itself.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error == std::errc() && end == digits.data() + digits.size() && number >= 118 && number <= 126)
        return "the macOS shortcut that switches to Desktop " + std::to_string(number - 117);
    const auto found = shortcutNames().find(id);
    return found != shortcutNames().end() ? found->second : "a macOS keyboard shortcut";
}

std::set<ModifierKey> normalizedModifiers(const HotkeyBinding& binding)
{
    std::set<ModifierKey> keys;
    for (const auto& name : binding.modifiers) {
        if (const auto key = modifierKeyFrom(name))
            keys.insert(*key);
    }
    return keys;
}

std::string label(const HotkeyRowDefinition& row, const HotkeyBinding& binding)
{
    return row.title + " (" + binding.displayString() + ")";
}

const HotkeyRowDefinition* rowWithId(const std::vector<HotkeyRowDefinition>& rows, const std::string& id)
{
    const auto found = std::ranges::find(rows, id, &HotkeyRowDefinition::id);
    return found == rows.end() ? nullptr : &*found;
}

HotkeyConflict duplicate(const HotkeyRowDefinition& row, const HotkeyBinding& binding,
                         const HotkeyRowDefinition* other)
{
    const auto source = other ? other->title : std::string("another Nuvlo shortcut");
    return {row.id, HotkeyConflictKind::nuvloDuplicate, source, Certainty::exact,
            label(row, binding) + " uses the same keys as " + source +
                ". Only one of them can use these keys, so choose another shortcut for this one."};
}

std::optional<HotkeyConflict> duplicateConflict(const HotkeyRowDefinition& row, const HotkeyBinding& binding,
                                                const Bindings& bindings, const std::vector<HotkeyRowDefinition>& rows)
{
    // Row ids in row order, then the other ids in text order; of two equal bindings the later
    // one carries the warning.
    std::vector<std::string> order;
    for (const auto& r : rows)
        order.push_back(r.id);
    for (const auto& [id, other] : bindings) {
        if (!rowWithId(rows, id))
            order.push_back(id);
    }
    for (const auto& id : order) {
        if (id == row.id)
            break;
        const auto other = bindings.find(id);
        if (other != bindings.end() && HotkeyConflictEvaluator::usesSameKeys(binding, other->second))
            return duplicate(row, binding, rowWithId(rows, id));
    }
    return std::nullopt;
}

std::vector<HotkeyConflict> otherMacShortcutConflicts(const HotkeyRowDefinition& row, const HotkeyBinding& binding,
                                                      const std::string& name,
                                                      const std::optional<boost::json::object>& symbolicHotKeys)
{
    if (binding.isDoublePress || lowercased(binding.key) == "space")
        return {};
    const auto code = HotkeyKeyCodes::codes().find(uppercased(trimmingWhiteSpace(binding.key)));
    const auto mask = SystemShortcutConflictDetector::bindingMask(binding);
    if (code == HotkeyKeyCodes::codes().end() || !mask || !symbolicHotKeys)
        return {};
    std::vector<std::string> ids;
    for (const auto& entry : *symbolicHotKeys)
        ids.emplace_back(entry.key());
    std::ranges::sort(ids);
    std::vector<HotkeyConflict> found;
    for (const auto& id : ids) {
        const auto* entry = symbolicHotKeys->at(id).if_object();
        const auto* enabled = entry ? entry->if_contains("enabled") : nullptr;
        const auto enabledNumber = enabled ? platform::preferenceNumber(*enabled) : std::nullopt;
        if (!enabledNumber || *enabledNumber == 0)
            continue;
        const auto* value = entry->if_contains("value");
        const auto* parameters = value && value->is_object() ? value->as_object().if_contains("parameters") : nullptr;
        if (!parameters || !parameters->is_array() || parameters->as_array().size() < 3)
            continue;
        const auto keyCode = platform::preferenceNumber(parameters->as_array()[1]);
        const auto flags = platform::preferenceNumber(parameters->as_array()[2]);
        if (!keyCode || *keyCode != code->second || !flags ||
            SystemShortcutConflictDetector::maskedFlags(*flags) != *mask)
            continue;
        const auto source = macShortcutName(id);
        found.push_back({row.id, HotkeyConflictKind::macShortcut, source, Certainty::exact,
                         name + " is also used by " + source +
                             ". Choose another shortcut for it here, or change the macOS shortcut in System Settings, "
                             "Keyboard, Keyboard Shortcuts."});
    }
    return found;
}

std::optional<HotkeyConflict> mediaKeyConflict(const HotkeyRowDefinition& row, const HotkeyBinding& binding,
                                               const std::string& name, const HotkeySystemState& system)
{
    if (system.functionKeysAreStandard || binding.isDoublePress ||
        !HotkeyKeyCodes::functionKeys().count(uppercased(trimmingWhiteSpace(binding.key))))
        return std::nullopt;
    return HotkeyConflict{row.id, HotkeyConflictKind::mediaKey, "this Mac's media keys", Certainty::possible,
                          "On this Mac, " + uppercased(binding.key) +
                              " works as a media key (volume, brightness or playback) unless you hold fn, so " + name +
                              " will not fire on its own. If your keyboard sends F-keys as ordinary keys, you can keep it."};
}

} // namespace

bool HotkeyConflictEvaluator::usesSameKeys(const HotkeyBinding& first, const HotkeyBinding& second)
{
    if (!first.enabled || !second.enabled)
        return false;
    if (first.isDoublePress && second.isDoublePress) {
        const auto a = first.doublePressKey ? modifierKeyFrom(*first.doublePressKey) : std::nullopt;
        const auto b = second.doublePressKey ? modifierKeyFrom(*second.doublePressKey) : std::nullopt;
        return a && a == b;
    }
    return !first.isDoublePress && !second.isDoublePress && !first.key.empty() &&
           lowercased(first.key) == lowercased(second.key) && normalizedModifiers(first) == normalizedModifiers(second);
}

std::vector<HotkeyConflict> HotkeyConflictEvaluator::conflicts(const Bindings& bindings,
                                                               const std::vector<HotkeyRowDefinition>& rows,
                                                               const HotkeySystemState& system)
{
    std::vector<HotkeyConflict> found;
    for (auto& conflict : SystemShortcutConflictDetector::conflicts(bindings, rows, system.symbolicHotKeys,
                                                                    system.siriPreferences, system.macOSMajorVersion))
        found.push_back({std::move(conflict.hotkeyId), HotkeyConflictKind::macShortcut, std::move(conflict.source),
                         conflict.certainty, std::move(conflict.message)});
    for (const auto& row : rows) {
        const auto entry = bindings.find(row.id);
        if (entry == bindings.end() || !entry->second.enabled)
            continue;
        const auto& binding = entry->second;
        const auto name = label(row, binding);
        for (auto& conflict : otherMacShortcutConflicts(row, binding, name, system.symbolicHotKeys))
            found.push_back(std::move(conflict));
        if (auto media = mediaKeyConflict(row, binding, name, system))
            found.push_back(std::move(*media));
        if (auto same = duplicateConflict(row, binding, bindings, rows))
            found.push_back(std::move(*same));
    }
    auto position = [&rows](const HotkeyConflict& conflict) {
        const auto found = std::ranges::find(rows, conflict.hotkeyId, &HotkeyRowDefinition::id);
        return std::distance(rows.begin(), found);
    };
    std::ranges::stable_sort(found, {}, position);
    return found;
}

std::vector<HotkeyConflict> HotkeyConflictEvaluator::conflicts(const std::string& rowId, const HotkeyBinding& proposed,
                                                               const Bindings& bindings,
                                                               const std::vector<HotkeyRowDefinition>& rows,
                                                               const HotkeySystemState& system)
{
    auto proposedBindings = bindings;
    proposedBindings[rowId] = proposed;
    std::vector<HotkeyConflict> kept;
    for (auto& conflict : conflicts(proposedBindings, rows, system)) {
        if (conflict.hotkeyId == rowId)
            kept.push_back(std::move(conflict));
    }
    const auto* row = rowWithId(rows, rowId);
    if (!row || std::ranges::any_of(kept, [](const HotkeyConflict& c) { return c.kind == HotkeyConflictKind::nuvloDuplicate; }))
        return kept;
    // A clash with a later row, which the per-row check leaves to that row.
    for (const auto& [id, other] : proposedBindings) {
        if (id != rowId && usesSameKeys(proposed, other)) {
            kept.push_back(duplicate(*row, proposed, rowWithId(rows, id)));
            break;
        }
    }
    return kept;
}

HotkeySystemState HotkeyConflictEvaluator::readSystemState()
{
    auto detected = SystemShortcutConflictDetector::readSystemState();
    const auto fnState =
        platform::environment().systemPreferences->value("com.apple.keyboard.fnState", platform::SystemPreferences::anyApplication);
    const auto number = fnState ? platform::preferenceNumber(*fnState) : std::nullopt;
    return {std::move(detected.symbolicHotKeys), std::move(detected.siriPreferences), number && *number != 0,
            platform::environment().processInfo->operatingSystemVersion().majorVersion};
}

} // namespace nuvlo
