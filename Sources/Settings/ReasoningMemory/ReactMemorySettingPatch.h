// One memory-intelligence setting as the page changes it: the two switches take a JSON boolean,
// the daily time any text, the evaluator model a text that is not blank or null (none).
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace nuvlo {

enum class ReactMemorySettingField { memoryAfterTaskEnabled, memoryDailyEnabled, memoryDailyTimeLocal, memoryProcessingModel };

// bool for the switches, text for the time, optional text for the model.
using ReactMemorySettingValue = std::variant<bool, std::string, std::optional<std::string>>;

struct ReactMemorySettingPatch {
    ReactMemorySettingField field;
    ReactMemorySettingValue value;

    // From the message's "field" and "value"; none when they do not pair.
    static std::optional<ReactMemorySettingPatch> fromBody(const boost::json::object& body);

    // The backend's key for the field ("memory_daily_enabled", …).
    const char* settingsKey() const;
    // The value as it goes to the backend: a boolean, a text or null.
    boost::json::value settingsValue() const;
};

} // namespace nuvlo
