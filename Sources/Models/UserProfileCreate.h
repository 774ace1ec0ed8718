// The profile as the client saves it: only the fields it set are sent.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct UserProfileCreate {
    std::optional<std::string> full_name;
    std::optional<std::string> preferred_name;
    std::optional<std::string> email;
    std::optional<std::string> job_title;
    std::optional<std::string> company_name;
    std::optional<std::string> industry;
    // Plain texts here, not the profile's enumerations.
    std::optional<std::string> default_formality;
    std::optional<std::string> default_tone;
    std::optional<std::string> custom_instructions;

    static UserProfileCreate decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const UserProfileCreate&, const UserProfileCreate&) = default;
};

} // namespace nuvlo
