// Whether the endpoint answered, in the backend's words.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ConnectionTestResponse {
    bool success = false;
    std::string message;

    static constexpr auto fields()
    {
        using T = ConnectionTestResponse;
        return json::fields(json::required("success", &T::success), json::required("message", &T::message));
    }
};

} // namespace nuvlo
