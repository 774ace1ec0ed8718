// The signed-in user, as "/auth/me" answers it.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"
#include "Services/Auth/AccountServiceDate.h"

namespace nuvlo {

struct AuthUser {
    std::string id;
    std::string email;
    AccountServiceDate createdAt;

    static constexpr auto fields()
    {
        using T = AuthUser;
        return json::fields(json::required("id", &T::id), json::required("email", &T::email),
                            json::required("created_at", &T::createdAt));
    }
};

} // namespace nuvlo
