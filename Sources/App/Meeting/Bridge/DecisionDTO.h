// A decision taken in an analysed meeting, as the meeting pages show it.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct DecisionDTO {
    std::string id;
    std::string decision;
    std::optional<std::string> rationale;
    std::optional<std::string> decidedBy;
    double timestamp = 0;
    std::string context;
    std::optional<std::string> impact;

    bool operator==(const DecisionDTO&) const = default;

    static constexpr auto fields()
    {
        using T = DecisionDTO;
        return json::fields(json::required("id", &T::id),
                            json::required("decision", &T::decision),
                            json::optional("rationale", &T::rationale),
                            json::optional("decidedBy", &T::decidedBy),
                            json::required("timestamp", &T::timestamp),
                            json::required("context", &T::context),
                            json::optional("impact", &T::impact));
    }
};

} // namespace nuvlo::meeting
