// The one follow-up capture lease: the follow-up capture holding it can be finished from outside.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nuvlo {

class AgentTaskFollowUpCaptureLease {
public:
    static AgentTaskFollowUpCaptureLease& shared();

    // The result window holding the lease while its follow-up records; none otherwise.
    std::optional<std::string> ownerID;
    // Finishes the follow-up capture currently holding the lease; empty while none holds it.
    std::function<void()> completeAction;
    // Cancels that follow-up recording; empty while none holds the lease.
    std::function<void()> cancelAction;
};

} // namespace nuvlo
