// A refused account-state request: an error of the domain "APIClient" with a code (the HTTP status,
// or -1) and the description the user reads, which may be the backend's text and is redacted here.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "Support/LogRedactor.h"

namespace nuvlo {

class AuthSettingsError : public std::exception {
public:
    static constexpr std::string_view domain = "APIClient";

    AuthSettingsError(std::int64_t code, std::string_view description)
        : code_(code)
        , description_(LogRedactor::text(description))
    {
    }

    std::int64_t code() const { return code_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::int64_t code_;
    std::string description_;
};

} // namespace nuvlo
