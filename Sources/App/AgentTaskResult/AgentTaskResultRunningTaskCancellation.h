// A result page's request to cancel a running task goes to the backend; the outcome is only logged.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

struct AgentTaskResultRunningTaskCancellation {
    // Logs the outcome after `acknowledged` or `failed` and the task id; with `announce` the
    // dispatch is logged first.
    static boost::asio::awaitable<void> cancel(std::string agentTaskId, std::string acknowledged, std::string failed,
                                               bool announce);
};

} // namespace nuvlo
