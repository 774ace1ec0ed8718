#include "Settings/HotkeyManagement/HotkeySettingsBindingPayload.h"

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

// A page's numbers and booleans both arrive as numbers: any but zero is true.
std::optional<bool> flag(const boost::json::object& raw, std::string_view key)
{
    const auto* value = raw.if_contains(key);
    if (value && value->is_bool())
        return value->get_bool();
    if (const auto number = SettingsPaneBridge::numberValue(raw, key))
        return *number != 0;
    return std::nullopt;
}

} // namespace

std::optional<HotkeySettingsBindingPayload> HotkeySettingsBindingPayload::fromRaw(const boost::json::object& raw)
{
    const auto key = SettingsPaneBridge::stringValue(raw, "key");
    const auto enabled = flag(raw, "enabled");
    const auto* modifiers = raw.if_contains("modifiers");
    if (!key || !enabled || !modifiers || !modifiers->is_array())
        return std::nullopt;
    HotkeySettingsBindingPayload payload{*key, *enabled, {}, flag(raw, "isDoublePress").value_or(false),
                                         SettingsPaneBridge::stringValue(raw, "doublePressKey")};
    for (const auto& modifier : modifiers->get_array()) {
        if (!modifier.is_string())
            return std::nullopt;
        payload.modifiers.emplace_back(modifier.get_string());
    }
    return payload;
}

HotkeyBinding HotkeySettingsBindingPayload::binding(std::string description) const
{
    return {key, enabled, modifiers, std::move(description), isDoublePress, doublePressKey};
}

} // namespace nuvlo
