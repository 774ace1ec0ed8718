// The profile as the client saves it: only the fields it set are sent.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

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

    static constexpr auto fields()
    {
        using T = UserProfileCreate;
        return json::fields(json::optional("full_name", &T::full_name),
                            json::optional("preferred_name", &T::preferred_name),
                            json::optional("email", &T::email),
                            json::optional("job_title", &T::job_title),
                            json::optional("company_name", &T::company_name),
                            json::optional("industry", &T::industry),
                            json::optional("default_formality", &T::default_formality),
                            json::optional("default_tone", &T::default_tone),
                            json::optional("custom_instructions", &T::custom_instructions));
    }
};

} // namespace nuvlo
