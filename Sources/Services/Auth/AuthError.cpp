#include "Services/Auth/AuthError.h"

#include <fmt/format.h>

#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

std::string authErrorDescription(AuthError::Kind kind, const std::string& payload, std::int64_t status)
{
    switch (kind) {
    case AuthError::Kind::networkError:
        return "Network error: " + payload;
    case AuthError::Kind::serverError:
        return fmt::format("Server error (code: {})", status);
    case AuthError::Kind::accountDeletionBlocked:
        return payload;
    case AuthError::Kind::invalidCredentials:
        return "Invalid email or password";
    case AuthError::Kind::emailAlreadyRegistered:
        return "This email is already registered";
    case AuthError::Kind::tokenExpired:
        return "Session expired. Please log in again.";
    case AuthError::Kind::notAuthenticated:
        return "Not authenticated";
    }
    return {};
}

} // namespace

AuthError::AuthError(Kind kind, std::string payload, std::int64_t status)
    // The account service's text is redacted once, here, for every line and page that shows it.
    : kind_(kind), payload_(LogRedactor::text(payload)), status_(status),
      description_(authErrorDescription(kind_, payload_, status_))
{
}

AuthError AuthError::networkError(std::string text)
{
    return AuthError(Kind::networkError, std::move(text));
}

AuthError AuthError::serverError(std::int64_t status)
{
    return AuthError(Kind::serverError, {}, status);
}

AuthError AuthError::accountDeletionBlocked(std::string message)
{
    return AuthError(Kind::accountDeletionBlocked, std::move(message));
}

} // namespace nuvlo
