#include "Services/Hotkeys/ModifierKey.h"

#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

struct ModifierKeyRow {
    ModifierKey key;
    std::string_view raw;
    std::string_view alias;
    platform::KeyModifiers flag;
    std::string_view symbol;
};

constexpr std::array<ModifierKeyRow, 4> rows{{
    {ModifierKey::option, "option", "alt", platform::KeyModifiers::option, "\u2325"},
    {ModifierKey::command, "command", "cmd", platform::KeyModifiers::command, "\u2318"},
    {ModifierKey::control, "control", "ctrl", platform::KeyModifiers::control, "\u2303"},
    {ModifierKey::shift, "shift", "shift", platform::KeyModifiers::shift, "\u21E7"},
}};

const ModifierKeyRow& row(ModifierKey key) { return rows[std::size_t(key)]; }

} // namespace

std::string_view rawValue(ModifierKey key) { return row(key).raw; }

std::optional<ModifierKey> modifierKeyFromRawValue(std::string_view raw)
{
    for (const auto& r : rows) {
        if (r.raw == raw)
            return r.key;
    }
    return std::nullopt;
}

std::optional<ModifierKey> modifierKeyFrom(std::string_view name)
{
    const auto lower = lowercased(name);
    for (const auto& r : rows) {
        if (r.raw == lower || r.alias == lower)
            return r.key;
    }
    return std::nullopt;
}

platform::KeyModifiers flag(ModifierKey key) { return row(key).flag; }

std::string_view symbol(ModifierKey key) { return row(key).symbol; }

} // namespace nuvlo
