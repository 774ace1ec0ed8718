#include "Models/BehaviorSettings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Platform/JSON/Coding.h"

namespace nuvlo {
namespace {

constexpr std::array<std::string_view, 8> kModelledKeys = {
    "start_on_startup", "show_notifications", "minimize_to_tray", "hold_enabled", "hold_duration",
    "enable_monitoring_at_startup", "enable_voice_listener_at_startup", "allow_mac_contacts_for_generation",
};

// The snake_case key wins; a key present with null or a non-flag fails rather than defaulting.
bool startupFlag(const json::ObjectDecoder& object, std::string_view snakeKey, std::string_view camelKey)
{
    if (object.find(snakeKey))
        return object.required<bool>(snakeKey);
    if (object.find(camelKey))
        return object.required<bool>(camelKey);
    return false;
}

std::optional<BehaviorSettings::AdditionalValue> additionalValue(const boost::json::value& value)
{
    if (value.is_string())
        return std::string(value.get_string());
    if (value.is_bool())
        return value.get_bool();
    // A literal too large for a double (1e400) parses as infinity, which no JSON can carry back.
    if (value.is_number() && std::isfinite(value.to_number<double>()))
        return value.to_number<double>();
    return std::nullopt;
}

// Every member the record does not model, under its key as the decoder's key strategy presents it.
std::map<std::string, BehaviorSettings::AdditionalValue> keptMembers(const json::Decoder& in)
{
    std::map<std::string, BehaviorSettings::AdditionalValue> fields;
    for (const auto& member : in.value().as_object()) {
        std::string key = in.keyStrategy() == json::KeyDecodingStrategy::convertFromSnakeCase
            ? json::convertFromSnakeCase(member.key())
            : std::string(member.key());
        if (std::find(kModelledKeys.begin(), kModelledKeys.end(), key) != kModelledKeys.end())
            continue;
        if (auto value = additionalValue(member.value()))
            fields.insert_or_assign(std::move(key), std::move(*value));
    }
    return fields;
}

} // namespace

BehaviorSettings BehaviorSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.startOnStartup = object.valueOr<bool>("start_on_startup", false),
            .showNotifications = object.valueOr<bool>("show_notifications", true),
            .minimizeToTray = object.valueOr<bool>("minimize_to_tray", true),
            .holdEnabled = object.valueOr<bool>("hold_enabled", false),
            .holdDuration = object.valueOr<double>("hold_duration", 0.5),
            .enableMonitoringAtStartup =
                startupFlag(object, "enable_monitoring_at_startup", "enableMonitoringAtStartup"),
            .enableVoiceListenerAtStartup =
                startupFlag(object, "enable_voice_listener_at_startup", "enableVoiceListenerAtStartup"),
            .allowMacContactsForGeneration = object.valueOr<bool>("allow_mac_contacts_for_generation", false),
            .additionalFields = keptMembers(in)};
}

// The kept members are never written back.
boost::json::value BehaviorSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("start_on_startup", startOnStartup)
        .field("show_notifications", showNotifications)
        .field("minimize_to_tray", minimizeToTray)
        .field("hold_enabled", holdEnabled)
        .field("hold_duration", holdDuration)
        .field("enable_monitoring_at_startup", enableMonitoringAtStartup)
        .field("enable_voice_listener_at_startup", enableVoiceListenerAtStartup)
        .field("allow_mac_contacts_for_generation", allowMacContactsForGeneration)
        .finish();
}

} // namespace nuvlo
