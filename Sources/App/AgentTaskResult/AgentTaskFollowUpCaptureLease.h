// The one follow-up capture lease: at most one result window records a follow-up at a time, and
// the hot keys and the backend's wake event finish or cancel it without knowing which. Main
// thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nuvlo {

class AgentTaskFollowUpCaptureLease {
public:
    static AgentTaskFollowUpCaptureLease& shared();

    // Takes the free lease with its two actions; false (changing nothing) while anyone holds it,
    // the caller included.
    bool acquire(const std::string& owner, std::function<void()> onComplete, std::function<void()> onCancel);
    // Frees the lease when `owner` holds it; otherwise nothing.
    void release(const std::string& owner);

    // The result window holding the lease while its follow-up records; none otherwise.
    std::optional<std::string> ownerID;
    // Finishes the follow-up capture currently holding the lease; empty while none holds it.
    std::function<void()> completeAction;
    // Cancels that follow-up recording; empty while none holds the lease.
    std::function<void()> cancelAction;
};

} // namespace nuvlo
