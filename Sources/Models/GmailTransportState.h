// How the backend reaches the user's Gmail mailbox: "direct" (the Gmail API) or "mcp" (the hosted
// Gmail tool server), as saved and as in force.
#pragma once

#include <functional>
#include <string>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct GmailTransportState {
    std::string saved;
    std::string effective;
    // True when the backend's environment decides the mechanism, whatever is saved.
    bool pinnedByEnvironment = false;

    static constexpr auto fields()
    {
        using T = GmailTransportState;
        return json::fields(json::required("saved", &T::saved), json::required("effective", &T::effective),
                            json::required("pinned_by_environment", &T::pinnedByEnvironment));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::GmailTransportState> : nuvlo::json::FieldHash<nuvlo::GmailTransportState> {};
