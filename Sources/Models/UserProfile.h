// The user's profile as the backend stores it, and the two enumerations of its defaults.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Date.h"
#include "Platform/JSON/Fields.h"
#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class FormalityLevel { casual, professional, formal };
enum class ToneType { friendly, business, technical, warm, direct, conversational };

constexpr std::array<json::RawCase<FormalityLevel>, 3> rawCases(FormalityLevel)
{
    return {{{FormalityLevel::casual, "casual"}, {FormalityLevel::professional, "professional"}, {FormalityLevel::formal, "formal"}}};
}

constexpr std::array<json::RawCase<ToneType>, 6> rawCases(ToneType)
{
    return {{{ToneType::friendly, "friendly"}, {ToneType::business, "business"}, {ToneType::technical, "technical"}, {ToneType::warm, "warm"}, {ToneType::direct, "direct"}, {ToneType::conversational, "conversational"}}};
}

struct UserProfile {
    std::string id;
    std::optional<std::string> full_name;
    std::optional<std::string> preferred_name;
    std::optional<std::string> email;
    std::optional<std::string> job_title;
    std::optional<std::string> company_name;
    std::optional<std::string> industry;
    std::optional<FormalityLevel> default_formality;
    std::optional<ToneType> default_tone;
    std::optional<std::string> custom_instructions;
    std::optional<json::Date> created_at;
    std::optional<json::Date> updated_at;
    std::optional<std::int64_t> profile_version;

    static constexpr auto fields()
    {
        using T = UserProfile;
        return json::fields(json::required("id", &T::id), json::optional("full_name", &T::full_name),
                            json::optional("preferred_name", &T::preferred_name), json::optional("email", &T::email),
                            json::optional("job_title", &T::job_title), json::optional("company_name", &T::company_name),
                            json::optional("industry", &T::industry),
                            json::optional("default_formality", &T::default_formality),
                            json::optional("default_tone", &T::default_tone),
                            json::optional("custom_instructions", &T::custom_instructions),
                            json::optional("created_at", &T::created_at), json::optional("updated_at", &T::updated_at),
                            json::optional("profile_version", &T::profile_version));
    }
};

} // namespace nuvlo
