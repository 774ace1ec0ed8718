// The backend's state of the access to the Mac's contacts for generation.
// Keys are the members' names in snake_case, by the coder's key strategy.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MacContactsStatusResponse {
    bool available = false;
    bool preferenceEnabled = false;
    std::string authorizationStatus;
    bool canLookup = false;
    std::optional<std::string> detail;

    // Available, and authorised in full or in part.
    bool isGranted() const { return available && (authorizationStatus == "authorized" || authorizationStatus == "limited"); }

    static constexpr auto fields()
    {
        using T = MacContactsStatusResponse;
        return json::fields(json::required("available", &T::available),
                            json::required("preferenceEnabled", &T::preferenceEnabled),
                            json::required("authorizationStatus", &T::authorizationStatus),
                            json::required("canLookup", &T::canLookup), json::optional("detail", &T::detail));
    }
};

} // namespace nuvlo
