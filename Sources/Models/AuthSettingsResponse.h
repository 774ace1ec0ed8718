// The account state the backend keeps under "/settings/auth".
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct AuthSettingsResponse {
    // The raw text of the account service's key preference, passed through.
    std::string apiKeyPreference{};
    bool isAuthenticated = false;
    std::optional<std::string> userEmail{};

    static AuthSettingsResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const AuthSettingsResponse&, const AuthSettingsResponse&) = default;
};

} // namespace nuvlo
