#include "App/AgentTaskResult/AgentTaskResultRunningTaskCancellation.h"

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"

#include <fmt/format.h>

#include "Services/APIClient/APIClient.h"
#include "Services/AgentTasks/AgentTaskAPI.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

boost::asio::awaitable<void> AgentTaskResultRunningTaskCancellation::cancel(std::string agentTaskId,
                                                                            std::string acknowledged,
                                                                            std::string failed, bool announce)
{
    auto& log = DevLogger::shared();
    if (announce)
        log.info("[AGENT_TASK] Dispatching REST cancellation for " + agentTaskId, "AgentTaskResult");
    try {
        auto id = agentTaskId;
        std::optional<std::string> reason = "User requested cancellation";
        co_await cancelAgentTaskSession(AgentTaskResultPageServices::installed().client(), std::move(id), std::move(reason));
        log.info(acknowledged + agentTaskId, "AgentTaskResult");
    } catch (const std::exception& error) {
        log.error(fmt::format("{}{}: {}", failed, agentTaskId, error.what()), "AgentTaskResult");
    }
}

} // namespace nuvlo
