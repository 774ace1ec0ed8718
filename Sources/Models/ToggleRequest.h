// A body that switches a whole family of backend models on or off.
#pragma once


#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ToggleRequest {
    bool enabled = false;

    static constexpr auto fields()
    {
        using T = ToggleRequest;
        return json::fields(json::required("enabled", &T::enabled));
    }
};

} // namespace nuvlo
