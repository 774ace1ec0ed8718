// The account state written to "/settings/auth": absent fields are left out.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct AuthSettingsUpdate {
    std::string apiKeyPreference{};
    std::optional<bool> isAuthenticated{};
    std::optional<std::string> userEmail{};

    static AuthSettingsUpdate decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const AuthSettingsUpdate&, const AuthSettingsUpdate&) = default;
};

} // namespace nuvlo
