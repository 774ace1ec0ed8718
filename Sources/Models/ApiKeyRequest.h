// A provider key handed to the backend to store or to test; never logged.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ApiKeyRequest {
    std::string provider{};
    std::string key{};

    static constexpr auto fields()
    {
        using T = ApiKeyRequest;
        return json::fields(json::required("provider", &T::provider),
                            json::required("key", &T::key));
    }
};

// Testing a key sends the same two fields.
using ApiKeyTestRequest = ApiKeyRequest;

} // namespace nuvlo
