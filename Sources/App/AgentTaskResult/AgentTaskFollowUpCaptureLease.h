// The one follow-up capture lease: the follow-up capture holding it can be finished from outside.
#pragma once

#include <functional>

namespace nuvlo {

class AgentTaskFollowUpCaptureLease {
public:
    static AgentTaskFollowUpCaptureLease& shared();

    // Finishes the follow-up capture currently holding the lease; empty while none holds it.
    std::function<void()> completeAction;
};

} // namespace nuvlo
