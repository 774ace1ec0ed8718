#include "Settings/HotkeyManagement/SystemShortcutConflictDetector.h"

#include <array>
#include <set>
#include <utility>

#include "Platform/JSON/IntegerValue.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/SystemPreferences.h"
#include "Services/Hotkeys/ModifierKey.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

using Certainty = SystemShortcutConflict::Certainty;
using Detector = SystemShortcutConflictDetector;

constexpr std::uint16_t spaceKeyCode = 49;

// Sorted by id as text, the order they are looked at.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> symbolicShortcutSources{{
    {"164", "the macOS Dictation shortcut"},
    {"60", "the macOS input source shortcut"},
    {"61", "the macOS input source shortcut"},
    {"64", "Spotlight"},
    {"65", "Spotlight"},
}};

constexpr std::array<std::string_view, 2> siriShortcutKeys{"KeyboardShortcutSAE", "KeyboardShortcutPreSAE"};

constexpr std::string_view dictationText =
    " uses the same modifier key as the macOS Dictation shortcut, which is turned on. If Dictation starts when you "
    "use this hotkey, choose another shortcut for it here, or change the Dictation shortcut in System Settings, "
    "Keyboard, Dictation.";
constexpr std::string_view keyboardShortcutText =
    ". Choose another shortcut for it here, or change the macOS shortcut in System Settings, Keyboard, Keyboard "
    "Shortcuts.";
constexpr std::string_view siriExactText =
    " is also Siri's keyboard shortcut. Choose another shortcut for it here, or change Siri's shortcut in System "
    "Settings, Siri.";
constexpr std::string_view siriOptionsText =
    " uses keys that Siri's shortcut options can also use. If this hotkey also opens Siri, choose another shortcut "
    "for it here, or change Siri's shortcut in System Settings, Siri.";
constexpr std::string_view siriDefaultIntro =
    "Siri's keyboard shortcut is on by default on this version of macOS, and its default is pressing Command twice, "
    "which is also ";
constexpr std::string_view siriDefaultText =
    ". If Siri opens when you use this hotkey, choose another shortcut for it here, or change Siri's shortcut in "
    "System Settings, Apple Intelligence & Siri.";

std::uint32_t bit(ModifierKey key)
{
    switch (key) {
    case ModifierKey::option: return Detector::optionBit;
    case ModifierKey::command: return Detector::commandBit;
    case ModifierKey::control: return Detector::controlBit;
    case ModifierKey::shift: return Detector::shiftBit;
    }
    return 0;
}

const boost::json::object* dictionary(const boost::json::value* value)
{
    return value ? value->if_object() : nullptr;
}

const boost::json::object* member(const std::optional<boost::json::object>& object, std::string_view key)
{
    return object ? dictionary(object->if_contains(key)) : nullptr;
}

bool readsTrue(const boost::json::value* value)
{
    const auto number = value ? platform::preferenceNumber(*value) : std::nullopt;
    return number && *number != 0;
}

std::optional<double> numberAt(const boost::json::array& parameters, std::size_t index)
{
    return index < parameters.size() ? platform::preferenceNumber(parameters[index]) : std::nullopt;
}

const boost::json::array* parameters(const boost::json::object& entry)
{
    const auto* value = dictionary(entry.if_contains("value"));
    const auto* list = value ? value->if_contains("parameters") : nullptr;
    return list ? list->if_array() : nullptr;
}

std::optional<std::string_view> type(const boost::json::object& entry)
{
    const auto* value = dictionary(entry.if_contains("value"));
    const auto* text = value ? value->if_contains("type") : nullptr;
    return text && text->is_string() ? std::optional(std::string_view(text->get_string())) : std::nullopt;
}

// An enabled standard shortcut of Space (key code 49) with these modifier bits.
bool isSpaceShortcut(const boost::json::object& entry, std::uint32_t mask)
{
    if (!readsTrue(entry.if_contains("enabled")))
        return false;
    const auto* list = parameters(entry);
    if (!list || list->size() < 3)
        return false;
    const auto code = numberAt(*list, 1);
    const auto flags = numberAt(*list, 2);
    return code && *code == spaceKeyCode && flags && Detector::maskedFlags(*flags) == mask;
}

bool dictationUsesModifier(std::uint32_t modifierBit, const std::optional<boost::json::object>& symbolicHotKeys)
{
    const auto* entry = member(symbolicHotKeys, "164");
    if (!entry || !readsTrue(entry->if_contains("enabled")) || type(*entry) != "modifier")
        return false;
    const auto* list = parameters(*entry);
    const auto first = list && !list->empty() ? numberAt(*list, 0) : std::nullopt;
    return first && Detector::maskedFlags(*first) == modifierBit;
}

std::optional<std::uint32_t> standardSpaceMask(const boost::json::object& entry)
{
    if (type(entry) != "standard")
        return std::nullopt;
    const auto* list = parameters(entry);
    if (!list || list->size() < 3)
        return std::nullopt;
    const auto code = numberAt(*list, 1);
    const auto flags = numberAt(*list, 2);
    if (!code || *code != spaceKeyCode || !flags)
        return std::nullopt;
    return Detector::maskedFlags(*flags);
}

bool isSpace(const HotkeyBinding& binding) { return lowercased(binding.key) == "space"; }

// The aliases do not count here.
bool usesKeysSiriCanUse(const HotkeyBinding& binding)
{
    if (binding.isDoublePress)
        return binding.doublePressKey && lowercased(*binding.doublePressKey) == "command";
    std::set<std::string> names;
    for (const auto& name : binding.modifiers)
        names.insert(lowercased(name));
    return isSpace(binding) && (names == std::set<std::string>{"command"} || names == std::set<std::string>{"option"});
}

bool mayUseSiriDefault(const HotkeyBinding& binding, const std::optional<boost::json::object>& siriPreferences,
                       int macOSMajorVersion)
{
    if (!binding.isDoublePress || !binding.doublePressKey || lowercased(*binding.doublePressKey) != "command")
        return false;
    if (macOSMajorVersion < 15 || macOSMajorVersion > 26)
        return false;
    if (!siriPreferences)
        return true;
    const auto* enabled = siriPreferences->if_contains("AssistantEnabled");
    const auto number = enabled ? platform::preferenceNumber(*enabled) : std::nullopt;
    if (number && *number == 0)
        return false;
    for (const auto key : siriShortcutKeys) {
        if (siriPreferences->contains(key))
            return false;
    }
    return true;
}

} // namespace

Detector::SystemState SystemShortcutConflictDetector::readSystemState()
{
    const auto& preferences = *platform::environment().systemPreferences;
    SystemState state;
    if (auto hotKeys = preferences.value("AppleSymbolicHotKeys", "com.apple.symbolichotkeys"); hotKeys && hotKeys->is_object())
        state.symbolicHotKeys = std::move(hotKeys->as_object());
    boost::json::object siri;
    for (const auto key : siriShortcutKeys) {
        if (auto value = preferences.value(key, "com.apple.Siri"))
            siri[key] = std::move(*value);
    }
    if (auto value = preferences.value("Assistant Enabled", "com.apple.assistant.support"))
        siri["AssistantEnabled"] = std::move(*value);
    if (!siri.empty())
        state.siriPreferences = std::move(siri);
    return state;
}

std::optional<std::uint32_t> SystemShortcutConflictDetector::bindingMask(const HotkeyBinding& binding)
{
    std::uint32_t mask = 0;
    for (const auto& name : binding.modifiers) {
        const auto key = modifierKeyFrom(name);
        if (!key)
            return std::nullopt;
        mask |= bit(*key);
    }
    return mask;
}

std::vector<SystemShortcutConflict> SystemShortcutConflictDetector::conflicts(
    const std::map<std::string, HotkeyBinding>& bindings, const std::vector<HotkeyRowDefinition>& rows,
    const std::optional<boost::json::object>& symbolicHotKeys,
    const std::optional<boost::json::object>& siriPreferences, int macOSMajorVersion)
{
    std::vector<SystemShortcutConflict> found;
    for (const auto& row : rows) {
        const auto entry = bindings.find(row.id);
        if (entry == bindings.end() || !entry->second.enabled)
            continue;
        const auto& binding = entry->second;
        const auto label = row.title + " (" + binding.displayString() + ")";
        auto add = [&](std::string source, Certainty certainty, std::string message) {
            found.push_back({row.id, std::move(source), certainty, std::move(message)});
        };

        if (binding.isDoublePress && binding.doublePressKey) {
            if (const auto key = modifierKeyFrom(*binding.doublePressKey); key && dictationUsesModifier(bit(*key), symbolicHotKeys))
                add("the macOS Dictation shortcut", Certainty::possible, label + std::string(dictationText));
        }
        const auto mask = bindingMask(binding);
        if (!binding.isDoublePress && mask && isSpace(binding) && symbolicHotKeys) {
            for (const auto& [id, source] : symbolicShortcutSources) {
                if (const auto* shortcut = member(symbolicHotKeys, id); shortcut && isSpaceShortcut(*shortcut, *mask))
                    add(std::string(source), Certainty::exact,
                        label + " is also used by " + std::string(source) + std::string(keyboardShortcutText));
            }
        }

        bool siriDecided = false;
        for (const auto key : siriShortcutKeys) {
            const auto* shortcut = member(siriPreferences, key);
            if (!shortcut || !readsTrue(shortcut->if_contains("enabled")))
                continue;
            siriDecided = true;
            if (const auto siriMask = standardSpaceMask(*shortcut)) {
                if (!binding.isDoublePress && isSpace(binding) && mask == siriMask)
                    add("Siri", Certainty::exact, label + std::string(siriExactText));
            } else if (usesKeysSiriCanUse(binding)) {
                add("Siri", Certainty::possible,
                    "Siri's keyboard shortcut is turned on, and " + label + std::string(siriOptionsText));
            }
            break;
        }
        if (!siriDecided && mayUseSiriDefault(binding, siriPreferences, macOSMajorVersion))
            add("Siri", Certainty::possible, std::string(siriDefaultIntro) + label + std::string(siriDefaultText));
    }
    return found;
}

std::vector<boost::json::object> SystemShortcutConflictDetector::defaultHotkeyConflictPayloads()
{
    std::map<std::string, HotkeyBinding> defaults;
    for (const auto& row : HotkeyRowCatalog::rows())
        defaults[row.id] = HotkeyRowCatalog::defaultBinding(row.id);
    const auto state = readSystemState();
    const auto version = platform::environment().processInfo->operatingSystemVersion().majorVersion;
    std::vector<boost::json::object> payloads;
    for (const auto& conflict :
         conflicts(defaults, HotkeyRowCatalog::rows(), state.symbolicHotKeys, state.siriPreferences, version))
        payloads.push_back(conflict.payload());
    return payloads;
}

std::uint32_t SystemShortcutConflictDetector::maskedFlags(double flags)
{
    // The system's flags as a whole number; one no 64-bit number holds carries no modifier.
    const auto whole = json::integerFromDouble<std::int64_t>(flags, json::Fraction::truncated);
    return whole ? static_cast<std::uint32_t>(*whole) & modifierMask : 0;
}

} // namespace nuvlo
