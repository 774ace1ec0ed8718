// The user's profile as the backend stores it, and the two enumerations of its defaults.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"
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
    std::optional<std::chrono::system_clock::time_point> created_at;
    std::optional<std::chrono::system_clock::time_point> updated_at;
    std::optional<std::int64_t> profile_version;

    static UserProfile decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const UserProfile&, const UserProfile&) = default;
};

} // namespace nuvlo
