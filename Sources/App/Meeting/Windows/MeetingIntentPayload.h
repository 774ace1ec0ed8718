// How the session reads the values of a page intent's payload (the message body, "type" included).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/object.hpp>

#include "Models/MeetingHistorySearchFilters.h"

namespace nuvlo::meeting {

// One optional key: absent, present with the wrong kind of value (null included), or a value.
template <class Value> struct OptionalPayloadValue {
    struct Missing {};
    struct Invalid {};
    std::variant<Missing, Invalid, Value> state;

    static OptionalPayloadValue missing() { return {Missing{}}; }
    static OptionalPayloadValue invalid() { return {Invalid{}}; }
    static OptionalPayloadValue value(Value value) { return {std::move(value)}; }
    bool isMissing() const { return std::holds_alternative<Missing>(state); }
    bool isInvalid() const { return std::holds_alternative<Invalid>(state); }
    const Value* get() const { return std::get_if<Value>(&state); }
};

struct MeetingIntentPayload {
    static OptionalPayloadValue<std::string> optionalString(std::string_view key, const boost::json::object& payload);
    static OptionalPayloadValue<bool> optionalBool(std::string_view key, const boost::json::object& payload);
    // A fraction is cut toward zero; a whole or cut value outside the signed 32-bit range is none.
    static std::optional<std::int32_t> int32Value(const boost::json::value* value);
    // Every key present with a text, else none.
    static std::optional<std::map<std::string, std::string>> requiredStrings(const std::vector<std::string>& keys,
                                                                             const boost::json::object& payload);
    // Absent, null or empty is no day; a text that is not one real "yyyy-MM-dd" day is invalid.
    static OptionalPayloadValue<std::optional<std::string>> optionalISODate(std::string_view key,
                                                                            const boost::json::object& payload);
    static std::optional<MeetingHistorySearchFilters> meetingHistorySearchFilters(const boost::json::object& payload);

    // Plain reads: present with that kind of value.
    static std::optional<std::string> string(std::string_view key, const boost::json::object& payload);
    static std::optional<bool> boolean(std::string_view key, const boost::json::object& payload);
    static std::optional<std::vector<std::string>> strings(std::string_view key, const boost::json::object& payload);
};

} // namespace nuvlo::meeting
