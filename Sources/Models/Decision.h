// One decision of a meeting analysis; its id is made when it is decoded and never written.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Support/UUIDText.h"

namespace nuvlo {

struct Decision {
    std::string id = newUUIDText();
    std::string decision;
    std::optional<std::string> rationale;
    std::optional<std::string> decidedBy;
    double timestamp = 0;
    std::string context;
    std::optional<std::string> impact;

    static constexpr auto fields()
    {
        using T = Decision;
        return json::fields(json::required("decision", &T::decision), json::optional("rationale", &T::rationale),
                            json::optional("decided_by", &T::decidedBy), json::required("timestamp", &T::timestamp),
                            json::required("context", &T::context), json::optional("impact", &T::impact));
    }
};

} // namespace nuvlo
