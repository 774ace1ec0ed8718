// The one failure type of the account features; its description is the text the user reads.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace nuvlo {

class AuthError : public std::exception {
public:
    enum class Kind {
        networkError,
        serverError,
        accountDeletionBlocked,
        invalidCredentials,
        emailAlreadyRegistered,
        tokenExpired,
        notAuthenticated,
    };

    static AuthError networkError(std::string text);
    static AuthError serverError(std::int64_t status);
    static AuthError accountDeletionBlocked(std::string message);
    static AuthError invalidCredentials() { return AuthError(Kind::invalidCredentials); }
    static AuthError emailAlreadyRegistered() { return AuthError(Kind::emailAlreadyRegistered); }
    static AuthError tokenExpired() { return AuthError(Kind::tokenExpired); }
    static AuthError notAuthenticated() { return AuthError(Kind::notAuthenticated); }

    Kind kind() const { return kind_; }
    // The text of networkError and accountDeletionBlocked, its secrets redacted; empty for the others.
    const std::string& payload() const { return payload_; }
    // The HTTP status of serverError; 0 for the others.
    std::int64_t status() const { return status_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    explicit AuthError(Kind kind, std::string payload = {}, std::int64_t status = 0);

    Kind kind_;
    std::string payload_;
    std::int64_t status_;
    std::string description_;
};

} // namespace nuvlo
