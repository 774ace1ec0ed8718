#include "Settings/ReasoningMemory/ReactMemorySettingPatch.h"

#include <array>
#include <type_traits>
#include <string_view>
#include <utility>

#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

struct MemorySettingFieldNames {
    ReactMemorySettingField field;
    std::string_view pageName;
    const char* settingsKey;
};

constexpr std::array<MemorySettingFieldNames, 4> memorySettingFieldNames{{
    {ReactMemorySettingField::memoryAfterTaskEnabled, "memoryAfterTaskEnabled", "memory_after_task_enabled"},
    {ReactMemorySettingField::memoryDailyEnabled, "memoryDailyEnabled", "memory_daily_enabled"},
    {ReactMemorySettingField::memoryDailyTimeLocal, "memoryDailyTimeLocal", "memory_daily_time_local"},
    {ReactMemorySettingField::memoryProcessingModel, "memoryProcessingModel", "memory_processing_model"},
}};

std::optional<ReactMemorySettingValue> memorySettingValue(ReactMemorySettingField field, const boost::json::value& value)
{
    switch (field) {
    case ReactMemorySettingField::memoryAfterTaskEnabled:
    case ReactMemorySettingField::memoryDailyEnabled:
        if (value.is_bool())
            return ReactMemorySettingValue(value.get_bool());
        return std::nullopt;
    case ReactMemorySettingField::memoryDailyTimeLocal:
        if (value.is_string())
            return ReactMemorySettingValue(std::string(value.get_string()));
        return std::nullopt;
    case ReactMemorySettingField::memoryProcessingModel:
        // Wrapped first: an empty optional text would otherwise convert to no value at all.
        if (value.is_null())
            return ReactMemorySettingValue(std::optional<std::string>());
        if (value.is_string() && !isBlank(value.get_string()))
            return ReactMemorySettingValue(std::optional<std::string>(std::string(value.get_string())));
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<ReactMemorySettingPatch> ReactMemorySettingPatch::fromBody(const boost::json::object& body)
{
    const auto* field = body.if_contains("field");
    const auto* value = body.if_contains("value");
    if (!field || !field->is_string() || !value)
        return std::nullopt;
    for (const auto& names : memorySettingFieldNames) {
        if (names.pageName != field->get_string())
            continue;
        auto parsed = memorySettingValue(names.field, *value);
        if (!parsed)
            return std::nullopt;
        return ReactMemorySettingPatch{names.field, std::move(*parsed)};
    }
    return std::nullopt;
}

const char* ReactMemorySettingPatch::settingsKey() const
{
    for (const auto& names : memorySettingFieldNames)
        if (names.field == field)
            return names.settingsKey;
    return "";
}

boost::json::value ReactMemorySettingPatch::settingsValue() const
{
    return std::visit(
        [](const auto& held) -> boost::json::value {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::optional<std::string>>)
                return held ? boost::json::value(*held) : boost::json::value(nullptr);
            else
                return boost::json::value(held);
        },
        value);
}

} // namespace nuvlo
