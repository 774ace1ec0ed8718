#include "Services/AgentTasks/AgentTaskAPI.h"

#include <boost/json/object.hpp>

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/Settings/BackendAvailability.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kProcessPath = "/api/v1/agent-tasks/process";

std::string submissionBody(const AgentTaskSubmission& submission)
{
    boost::json::object body{{"agent_task", submission.agentTask}};
    const auto add = [&body](std::string_view key, const std::optional<std::string>& value) {
        if (value)
            body[key] = *value;
    };
    add("clarification_agent_task", submission.clarificationAgentTask);
    add("agent_task_id", submission.agentTaskId);
    add("root_task_id", submission.rootTaskId);
    add("previous_task_id", submission.previousTaskId);
    if (submission.modelId && !submission.modelId->empty())
        body["model_id"] = *submission.modelId;
    return json::write(body);
}

// Lines that are empty or do not decode are skipped without a word.
void deliverChunks(const std::string& body, const AgentTaskChunkHandler& onChunk)
{
    const std::string text = utf8OrPlaceholder(body, "");
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        std::optional<AgentTaskStreamingChunk> chunk;
        try {
            chunk = json::decodeJSON<AgentTaskStreamingChunk>(line);
        } catch (const json::DecodingError&) {
            continue;
        }
        onChunk(*chunk);
    }
}

AgentTaskResponse streamedResponse(std::optional<std::string> agentTaskId)
{
    return {.success = true,
            .operation = "streaming",
            .confidence = 1.0,
            .reasoning = "Response streamed successfully",
            .message = "Task processed with streaming",
            .processingTime = 0,
            .agentTaskId = agentTaskId.value_or(""),
            .data = std::nullopt,
            .error = std::nullopt};
}

std::string taskPath(const std::string& agentTaskId) { return "/api/v1/agent-tasks/" + URLEncoding::pathSegment(agentTaskId); }

} // namespace

boost::asio::awaitable<AgentTaskResponse> processAgentTask(APIClient& client, AgentTaskSubmission submission,
                                                           AgentTaskChunkHandler onStreamingChunk)
{
    requireAvailableBackend(client);
    DevLogger::shared().info("📤 POST request to process agentTask: " + std::string(kProcessPath), "APIClient");
    // 60 s between reads: a long streamed answer that keeps coming is not cut off.
    auto request = APIRequest::json("POST", std::string(kProcessPath), submissionBody(submission), 60s);
    request.waitsForBackend = false;
    const auto answer = co_await client.send(std::move(request));
    if (answer.status != 200)
        throw APIError::serverError(answer.status);
    if (answer.headers.get("Content-Type").value_or("").find("application/x-ndjson") != std::string::npos) {
        if (onStreamingChunk)
            deliverChunks(answer.body, onStreamingChunk);
        co_return streamedResponse(std::move(submission.agentTaskId));
    }
    co_return json::decodeJSON<AgentTaskResponse>(answer.body);
}

boost::asio::awaitable<AgentTaskDetail> getAgentTask(APIClient& client, std::string agentTaskId)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.get(taskPath(agentTaskId));
    co_return json::decodeJSON<AgentTaskDetail>(answer);
}

boost::asio::awaitable<AgentTaskCancelResponse> cancelAgentTaskSession(APIClient& client, std::string agentTaskId,
                                                                       std::optional<std::string> reason)
{
    requireAvailableBackend(client);
    try {
        const auto path = "/api/v1/agent-tasks/sessions/" + URLEncoding::pathSegment(agentTaskId) + "/cancel";
        const boost::json::object body{{"reason", reason.value_or("User requested cancellation")}};
        const auto answer = co_await client.post(path, json::write(body), 120, false);
        co_return json::decodeJSON<AgentTaskCancelResponse>(answer, json::KeyDecodingStrategy::convertFromSnakeCase);
    } catch (const std::exception& error) {
        DevLogger::shared().error("Failed to cancel AgentTask through REST: " + LogRedactor::text(error.what()),
                                  "APIClient");
        throw;
    }
}

} // namespace nuvlo
