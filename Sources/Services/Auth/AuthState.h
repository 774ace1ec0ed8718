// The account session: signed in with a user and tokens, signed out, or waiting for the account
// service.
#pragma once

#include <optional>

#include "Services/Auth/AuthTokens.h"
#include "Services/Auth/AuthUser.h"

namespace nuvlo {

struct AuthState {
    enum class Phase { unauthenticated, loading, authenticated };

    Phase phase = Phase::unauthenticated;
    // Set only while authenticated.
    std::optional<AuthUser> user;
    std::optional<AuthTokens> tokens;

    static AuthState unauthenticated() { return {}; }
    static AuthState loading() { return {Phase::loading, std::nullopt, std::nullopt}; }
    static AuthState authenticated(AuthUser user, AuthTokens tokens) { return {Phase::authenticated, std::move(user), std::move(tokens)}; }

    bool isAuthenticated() const { return phase == Phase::authenticated; }
    bool operator==(const AuthState&) const = default;
};

} // namespace nuvlo
