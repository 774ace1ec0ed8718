#include "App/Meeting/Windows/MeetingIntentPayload.h"


#include <unicode/unistr.h>

#include "Platform/JSON/IntegerValue.h"
#include "Support/SharedDateFormatters.h"

namespace nuvlo::meeting {

namespace {

template <class Mode> bool readMode(const std::map<std::string, std::string>& texts, const char* key, Mode& mode)
{
    const auto value = json::fromRawText<Mode>(texts.at(key));
    if (value)
        mode = *value;
    return value.has_value();
}

bool isDay(const std::string& text)
{
    return SharedDateFormatters::utcDateOnly().parseWhole(icu::UnicodeString::fromUTF8(text)).has_value();
}

} // namespace

OptionalPayloadValue<std::string> MeetingIntentPayload::optionalString(std::string_view key,
                                                                      const boost::json::object& payload)
{
    const auto* value = payload.if_contains(key);
    if (!value)
        return OptionalPayloadValue<std::string>::missing();
    if (!value->is_string())
        return OptionalPayloadValue<std::string>::invalid();
    return OptionalPayloadValue<std::string>::value(std::string(value->get_string()));
}

OptionalPayloadValue<bool> MeetingIntentPayload::optionalBool(std::string_view key, const boost::json::object& payload)
{
    const auto* value = payload.if_contains(key);
    if (!value)
        return OptionalPayloadValue<bool>::missing();
    if (!value->is_bool())
        return OptionalPayloadValue<bool>::invalid();
    return OptionalPayloadValue<bool>::value(value->get_bool());
}

std::optional<std::int32_t> MeetingIntentPayload::int32Value(const boost::json::value* value)
{
    // The cut value must fit too: 2147483648.5 names no process.
    return value ? json::integerValue<std::int32_t>(*value, json::Fraction::truncated) : std::nullopt;
}

std::optional<std::map<std::string, std::string>> MeetingIntentPayload::requiredStrings(
    const std::vector<std::string>& keys, const boost::json::object& payload)
{
    std::map<std::string, std::string> texts;
    for (const auto& key : keys) {
        auto text = string(key, payload);
        if (!text)
            return std::nullopt;
        texts[key] = std::move(*text);
    }
    return texts;
}

OptionalPayloadValue<std::optional<std::string>> MeetingIntentPayload::optionalISODate(std::string_view key,
                                                                                      const boost::json::object& payload)
{
    using Day = OptionalPayloadValue<std::optional<std::string>>;
    const auto* value = payload.if_contains(key);
    if (!value || value->is_null())
        return Day::value(std::nullopt);
    if (!value->is_string())
        return Day::invalid();
    std::string text(value->get_string());
    if (text.empty())
        return Day::value(std::nullopt);
    if (!isDay(text))
        return Day::invalid();
    return Day::value(std::move(text));
}

std::optional<MeetingHistorySearchFilters> MeetingIntentPayload::meetingHistorySearchFilters(
    const boost::json::object& payload)
{
    const auto texts = requiredStrings({"queryMode", "name", "nameMode", "purpose", "purposeMode", "participants",
                                        "participantsMode", "transcript", "transcriptMode", "source", "sourceMode",
                                        "processing", "analysis"},
                                       payload);
    if (!texts)
        return std::nullopt;
    MeetingHistorySearchFilters filters;
    if (!readMode(*texts, "queryMode", filters.queryMode) || !readMode(*texts, "nameMode", filters.nameMode)
        || !readMode(*texts, "purposeMode", filters.purposeMode)
        || !readMode(*texts, "participantsMode", filters.participantsMode)
        || !readMode(*texts, "transcriptMode", filters.transcriptMode)
        || !readMode(*texts, "sourceMode", filters.sourceMode) || !readMode(*texts, "processing", filters.processing)
        || !readMode(*texts, "analysis", filters.analysis))
        return std::nullopt;
    const auto start = optionalISODate("startDate", payload);
    const auto end = optionalISODate("endDate", payload);
    if (start.isInvalid() || end.isInvalid())
        return std::nullopt;
    filters.startDate = *start.get();
    filters.endDate = *end.get();
    if (filters.startDate && filters.endDate && *filters.endDate < *filters.startDate)
        return std::nullopt;
    filters.name = texts->at("name");
    filters.purpose = texts->at("purpose");
    filters.participants = texts->at("participants");
    filters.transcript = texts->at("transcript");
    filters.source = texts->at("source");
    return filters;
}

std::optional<std::string> MeetingIntentPayload::string(std::string_view key, const boost::json::object& payload)
{
    const auto* value = payload.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

std::optional<bool> MeetingIntentPayload::boolean(std::string_view key, const boost::json::object& payload)
{
    const auto* value = payload.if_contains(key);
    if (!value || !value->is_bool())
        return std::nullopt;
    return value->get_bool();
}

std::optional<std::vector<std::string>> MeetingIntentPayload::strings(std::string_view key,
                                                                     const boost::json::object& payload)
{
    const auto* value = payload.if_contains(key);
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& item : value->get_array()) {
        if (!item.is_string())
            return std::nullopt;
        texts.emplace_back(item.get_string());
    }
    return texts;
}

} // namespace nuvlo::meeting
