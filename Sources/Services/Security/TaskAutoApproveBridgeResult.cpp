#include "Services/Security/TaskAutoApproveBridgeResult.h"

#include <exception>

#include "Services/AgentTasks/CommandApprovalAPI.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

const char* autoApproveStatusText(TaskAutoApproveBridgeResult::Status status)
{
    switch (status) {
    case TaskAutoApproveBridgeResult::Status::applied:
        return "applied";
    case TaskAutoApproveBridgeResult::Status::declined:
        return "declined";
    case TaskAutoApproveBridgeResult::Status::failed:
        return "failed";
    }
    return "failed";
}

} // namespace

boost::json::object TaskAutoApproveBridgeResult::jsonObject() const
{
    boost::json::object object{{"requestId", requestId},
                               {"rootTaskId", rootTaskId},
                               {"status", autoApproveStatusText(status)},
                               {"enabled", enabled},
                               {"approvedWaiting", approvedWaiting}};
    if (message)
        object["message"] = *message;
    return object;
}

boost::asio::awaitable<TaskAutoApproveBridgeResult> TaskAutoApproveBridgeResult::requested(
    APIClient& client, std::string requestId, std::string rootTaskId, bool enabled,
    ExecutionApprovalRiskConfirmation::Confirm confirm)
{
    TaskAutoApproveBridgeResult result{requestId, rootTaskId, Status::failed, !enabled, 0, std::nullopt};
    try {
        auto chain = rootTaskId;
        auto switching = setTaskAutoApprove(client, std::move(chain), enabled, std::move(confirm));
        const auto outcome = co_await std::move(switching);
        result.status = Status::applied;
        result.enabled = outcome.enabled;
        result.approvedWaiting = outcome.approvedWaiting;
    } catch (const ExecutionApprovalRiskConfirmationError&) {
        result.status = Status::declined;
    } catch (const std::exception& error) {
        DevLogger::shared().error(std::string("Auto-approve change failed: ") + error.what(), "AgentTask");
        result.message = failureMessage;
    }
    co_return result;
}

} // namespace nuvlo
