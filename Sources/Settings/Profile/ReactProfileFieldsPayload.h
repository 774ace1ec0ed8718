// The profile as the profile pane sends it: nine optional texts. A value that is missing, not a
// text, blank, or (formality, tone) outside its list is no value; it never makes the message bad.
#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "Models/UserProfile.h"
#include "Models/UserProfileCreate.h"

namespace nuvlo {

struct ReactProfileFieldsPayload {
    std::optional<std::string> fullName;
    std::optional<std::string> preferredName;
    std::optional<std::string> email;
    std::optional<std::string> jobTitle;
    std::optional<std::string> companyName;
    std::optional<std::string> industry;
    std::optional<std::string> formality;
    std::optional<std::string> tone;
    std::optional<std::string> customInstructions;

    // From the object under "profile" in the message body; non-blank values are kept untrimmed.
    static ReactProfileFieldsPayload fromRaw(const boost::json::object& profile);

    UserProfileCreate toProfileCreate() const;
    // All nine keys, each a text or null.
    static boost::json::object pageProfile(const UserProfile& profile);
};

} // namespace nuvlo
