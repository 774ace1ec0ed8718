// One refinement the user asked for after an output.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AssistantSessionRefinementEntry {
    std::string instruction;
    std::string output;
    std::string timestamp;

    static constexpr auto fields()
    {
        using T = AssistantSessionRefinementEntry;
        return json::fields(json::required("instruction", &T::instruction), json::required("output", &T::output),
                            json::required("timestamp", &T::timestamp));
    }
};

} // namespace nuvlo
