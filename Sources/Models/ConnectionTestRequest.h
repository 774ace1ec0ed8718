// An endpoint to try before a custom model is saved; the key travels in this body only.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ConnectionTestRequest {
    std::string handler;
    std::string baseUrl;
    std::string modelIdentifier;
    bool requiresAuth = false;
    std::optional<std::string> apiKey;

    static constexpr auto fields()
    {
        using T = ConnectionTestRequest;
        return json::fields(json::required("handler", &T::handler), json::required("base_url", &T::baseUrl),
                            json::required("model_identifier", &T::modelIdentifier),
                            json::required("requires_auth", &T::requiresAuth), json::optional("api_key", &T::apiKey));
    }
};

} // namespace nuvlo
