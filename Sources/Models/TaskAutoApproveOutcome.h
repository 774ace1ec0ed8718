// A task chain's auto-approval after switching it: the state the backend reports and how many
// waiting approvals it let through. Read leniently: only "enabled" is required.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvlo {

struct TaskAutoApproveOutcome {
    bool enabled = false;
    // Never negative.
    std::int64_t approvedWaiting = 0;

    // A body that is not JSON fails with the parser's error; one that is not an object, or has no
    // Bool "enabled", reads as none. A missing, non-integer or negative "approved_waiting" counts as 0.
    static std::optional<TaskAutoApproveOutcome> decode(std::string_view body);

    bool operator==(const TaskAutoApproveOutcome&) const = default;
};

} // namespace nuvlo
