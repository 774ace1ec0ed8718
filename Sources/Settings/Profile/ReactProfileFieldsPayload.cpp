#include "Settings/Profile/ReactProfileFieldsPayload.h"

#include <array>
#include <utility>

#include "Platform/JSON/RawTextEnum.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using Field = std::optional<std::string> ReactProfileFieldsPayload::*;

// The page's key of each free text.
const std::array<std::pair<const char*, Field>, 7>& textFields()
{
    using P = ReactProfileFieldsPayload;
    static const std::array<std::pair<const char*, Field>, 7> fields{{
        {"fullName", &P::fullName},
        {"preferredName", &P::preferredName},
        {"email", &P::email},
        {"jobTitle", &P::jobTitle},
        {"companyName", &P::companyName},
        {"industry", &P::industry},
        {"customInstructions", &P::customInstructions},
    }};
    return fields;
}

std::optional<std::string> nonBlankText(const boost::json::object& profile, std::string_view key)
{
    auto text = SettingsPaneBridge::stringValue(profile, key);
    if (!text || isBlank(*text))
        return std::nullopt;
    return text;
}

// The text when it is one raw value of `E`.
template <class E>
std::optional<std::string> rawValueOf(const boost::json::object& profile, std::string_view key)
{
    auto text = SettingsPaneBridge::stringValue(profile, key);
    if (!text || !json::fromRawText<E>(*text))
        return std::nullopt;
    return text;
}

template <class E>
boost::json::value rawOrNull(const std::optional<E>& value)
{
    return value ? boost::json::value(json::rawText(*value)) : boost::json::value(nullptr);
}

boost::json::value textOrNull(const std::optional<std::string>& value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

} // namespace

ReactProfileFieldsPayload ReactProfileFieldsPayload::fromRaw(const boost::json::object& profile)
{
    ReactProfileFieldsPayload payload;
    for (const auto& [key, member] : textFields())
        payload.*member = nonBlankText(profile, key);
    payload.formality = rawValueOf<FormalityLevel>(profile, "formality");
    payload.tone = rawValueOf<ToneType>(profile, "tone");
    return payload;
}

UserProfileCreate ReactProfileFieldsPayload::toProfileCreate() const
{
    return {.full_name = fullName,
            .preferred_name = preferredName,
            .email = email,
            .job_title = jobTitle,
            .company_name = companyName,
            .industry = industry,
            .default_formality = formality,
            .default_tone = tone,
            .custom_instructions = customInstructions};
}

boost::json::object ReactProfileFieldsPayload::pageProfile(const UserProfile& profile)
{
    return {{"fullName", textOrNull(profile.full_name)},
            {"preferredName", textOrNull(profile.preferred_name)},
            {"email", textOrNull(profile.email)},
            {"jobTitle", textOrNull(profile.job_title)},
            {"companyName", textOrNull(profile.company_name)},
            {"industry", textOrNull(profile.industry)},
            {"formality", rawOrNull(profile.default_formality)},
            {"tone", rawOrNull(profile.default_tone)},
            {"customInstructions", textOrNull(profile.custom_instructions)}};
}

} // namespace nuvlo
