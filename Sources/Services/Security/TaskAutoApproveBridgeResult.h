// What a page hears after it asked to switch a task chain's automatic approval.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Services/Security/ExecutionApprovalRiskConfirmation.h"

namespace nuvlo {

class APIClient;

struct TaskAutoApproveBridgeResult {
    enum class Status { applied, declined, failed };

    static constexpr const char* failureMessage = "Auto-approve could not be changed.";

    std::string requestId;
    std::string rootTaskId;
    Status status = Status::applied;
    // What the page's switch shows afterwards.
    bool enabled = false;
    std::int64_t approvedWaiting = 0;
    std::optional<std::string> message;

    bool operator==(const TaskAutoApproveBridgeResult&) const = default;

    // "message" is left out when absent.
    boost::json::object jsonObject() const;

    // Switches through the backend, a risk demand asked through `confirm`; never fails: a declined
    // or failed switch leaves the page's switch where it was, and a failure's description is logged.
    static boost::asio::awaitable<TaskAutoApproveBridgeResult> requested(APIClient& client, std::string requestId,
                                                                         std::string rootTaskId, bool enabled,
                                                                         ExecutionApprovalRiskConfirmation::Confirm confirm);
};

} // namespace nuvlo
