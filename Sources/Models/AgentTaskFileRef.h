// A file that an agent task read or produced.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AgentTaskFileRef {
    std::string name;
    std::string path;
    std::optional<std::string> operation;

    static constexpr auto fields()
    {
        using T = AgentTaskFileRef;
        return json::fields(json::required("name", &T::name), json::required("path", &T::path),
                            json::optional("operation", &T::operation));
    }
};

} // namespace nuvlo
