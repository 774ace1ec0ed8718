// A change of one API-model provider: its models may be used, with the user's own key or not.
#pragma once


#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ProviderRequest {
    bool enabled = false;
    bool use_own_api_key = false;

    static constexpr auto fields()
    {
        using T = ProviderRequest;
        return json::fields(json::required("enabled", &T::enabled),
                            json::required("use_own_api_key", &T::use_own_api_key));
    }
};

} // namespace nuvlo
