#include "Models/BehaviorSettings.h"

#include <cmath>

#include "Platform/JSON/Coding.h"

namespace nuvlo {
namespace {

bool isModelled(std::string_view key)
{
    bool found = false;
    json::forEachField<BehaviorSettings>([&](const auto& field) { found = found || field.key == key; });
    return found;
}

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
    // Infinity (only in a value built in code) no JSON can carry back.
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
        if (isModelled(key))
            continue;
        if (auto value = additionalValue(member.value()))
            fields.insert_or_assign(std::move(key), std::move(*value));
    }
    return fields;
}

} // namespace

BehaviorSettings BehaviorSettings::decode(const json::Decoder& in)
{
    const auto object = in.object();
    BehaviorSettings record;
    json::decodeFields(object, record);
    record.enableMonitoringAtStartup = startupFlag(object, "enable_monitoring_at_startup", "enableMonitoringAtStartup");
    record.enableVoiceListenerAtStartup =
        startupFlag(object, "enable_voice_listener_at_startup", "enableVoiceListenerAtStartup");
    record.additionalFields = keptMembers(in);
    return record;
}

} // namespace nuvlo
