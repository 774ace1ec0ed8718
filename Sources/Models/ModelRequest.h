// A change of one API model, optionally making it the default for some uses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ModelRequest {
    bool enabled = false;
    std::optional<std::vector<std::string>> set_as_default_for{};

    static constexpr auto fields()
    {
        using T = ModelRequest;
        return json::fields(json::required("enabled", &T::enabled),
                            json::optional("set_as_default_for", &T::set_as_default_for));
    }
};

} // namespace nuvlo
