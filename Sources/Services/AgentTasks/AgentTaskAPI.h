// The backend's agent-task resources: submitting a task (new, a follow-up in a chain, or the answer
// to a clarification), reading one task with its chain, and cancelling a running one. Each fails
// with APIError::backendNotAvailable at once while the backend is not available; none waits for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/AgentTaskCancelResponse.h"
#include "Models/AgentTaskDetail.h"
#include "Models/AgentTaskResponse.h"
#include "Models/AgentTaskStreamingChunk.h"

namespace nuvlo {

class APIClient;

struct AgentTaskSubmission {
    std::string agentTask;
    std::optional<std::string> clarificationAgentTask;
    std::optional<std::string> agentTaskId;
    std::optional<std::string> rootTaskId;
    std::optional<std::string> previousTaskId;
    // Left out of the request when empty.
    std::optional<std::string> modelId;
};

// Called for each line of a streamed answer, in order, once the whole answer is in; off the main thread.
using AgentTaskChunkHandler = std::function<void(const AgentTaskStreamingChunk&)>;

// Only status 200 is an answer. A streamed (application/x-ndjson) answer hands its decodable lines
// to `onStreamingChunk` and returns a fixed "streaming" record; any other answer is decoded as one
// AgentTaskResponse. A failure to send passes on as the transport's own error.
boost::asio::awaitable<AgentTaskResponse> processAgentTask(APIClient& client, AgentTaskSubmission submission,
                                                           AgentTaskChunkHandler onStreamingChunk = {});

boost::asio::awaitable<AgentTaskDetail> getAgentTask(APIClient& client, std::string agentTaskId);

// Without a reason the backend is told "User requested cancellation". Failures are logged, then passed on.
boost::asio::awaitable<AgentTaskCancelResponse> cancelAgentTaskSession(APIClient& client, std::string agentTaskId,
                                                                       std::optional<std::string> reason = std::nullopt);

} // namespace nuvlo
