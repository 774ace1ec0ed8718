#include "Services/AgentTasks/CommandApprovalAPI.h"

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

constexpr std::string_view kSettingsPath = "/api/v1/agent-tasks/approval/settings";
constexpr std::string_view kWhitelistPath = "/api/v1/agent-tasks/whitelist";

void logError(std::string_view prefix, const std::exception& error)
{
    DevLogger::shared().error(std::string(prefix) + LogRedactor::text(error.what()), "APIClient");
}

std::string entryPath(std::string_view id) { return std::string(kWhitelistPath) + "/" + URLEncoding::pathSegment(id); }

// The whitelist's own writes: sent at once, through the risk confirmation, 200 the only success.
boost::asio::awaitable<WhitelistPattern> writeEntry(APIClient& client, std::string method, std::string path,
                                                    std::string body)
{
    auto request = APIRequest::json(std::move(method), std::move(path), std::move(body), 60s);
    request.waitsForBackend = false;
    const auto answer = co_await client.sendConfirmingRisk(std::move(request), nullptr);
    if (answer.status != 200)
        throw APIError::serverError(answer.status);
    co_return json::decodeJSON<WhitelistPattern>(answer.body);
}

} // namespace

boost::asio::awaitable<ExecutionApprovalSettings> getApprovalSettings(APIClient& client)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.get(std::string(kSettingsPath));
    co_return json::decodeJSON<ExecutionApprovalSettings>(answer);
}

boost::asio::awaitable<ExecutionApprovalSettings> updateApprovalSettings(APIClient& client,
                                                                         UpdateApprovalSettingsRequest change)
{
    requireAvailableBackend(client);
    try {
        auto body = json::encodeJSON(change);
        const auto answer = co_await client.postConfirmingExecutionApprovalRisk(std::string(kSettingsPath), std::move(body), nullptr);
        co_return json::decodeJSON<ExecutionApprovalSettings>(answer);
    } catch (const std::exception& error) {
        logError("❌ Failed to update approval settings: ", error);
        throw;
    }
}

boost::asio::awaitable<WhitelistResponse> getWhitelistPatterns(APIClient& client)
{
    requireAvailableBackend(client);
    try {
        const auto answer = co_await client.get(std::string(kWhitelistPath));
        co_return json::decodeJSON<WhitelistResponse>(answer);
    } catch (const std::exception& error) {
        logError("❌ Failed to fetch whitelist patterns: ", error);
        throw;
    }
}

boost::asio::awaitable<WhitelistPattern> addWhitelistPattern(APIClient& client, AddWhitelistRequest request)
{
    requireAvailableBackend(client);
    DevLogger::shared().info("📤 POST request to add whitelist pattern: " + std::string(kWhitelistPath), "APIClient");
    auto body = json::encodeJSON(request, json::KeyEncodingStrategy::convertToSnakeCase);
    co_return co_await writeEntry(client, "POST", std::string(kWhitelistPath), std::move(body));
}

boost::asio::awaitable<WhitelistPattern> updateWhitelistPattern(APIClient& client, std::string id,
                                                                UpdateWhitelistRequest request)
{
    requireAvailableBackend(client);
    auto path = entryPath(id);
    DevLogger::shared().info("📤 PUT request to update whitelist pattern: " + path, "APIClient");
    auto body = json::encodeJSON(request, json::KeyEncodingStrategy::convertToSnakeCase);
    co_return co_await writeEntry(client, "PUT", std::move(path), std::move(body));
}

boost::asio::awaitable<void> removeWhitelistPattern(APIClient& client, std::string id)
{
    requireAvailableBackend(client);
    auto path = entryPath(id);
    DevLogger::shared().info("📤 DELETE request to remove whitelist pattern: " + path, "APIClient");
    APIRequest request;
    request.method = "DELETE";
    request.path = std::move(path);
    request.timeout = 60s;
    request.waitsForBackend = false;
    const auto answer = co_await client.send(std::move(request));
    if (answer.status != 200)
        throw APIError::serverError(answer.status);
}

std::optional<std::string> taskAutoApproveEndpoint(std::string_view rootTaskId)
{
    const auto trimmed = trimmingWhiteSpace(rootTaskId);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return std::nullopt;
    return "/api/v1/agent-tasks/auto-approve/" + URLEncoding::pathSegment(trimmed);
}

boost::asio::awaitable<TaskAutoApproveOutcome> setTaskAutoApprove(APIClient& client, std::string rootTaskId, bool enabled,
                                                                  ExecutionApprovalRiskConfirmation::Confirm confirm)
{
    requireAvailableBackend(client);
    auto path = taskAutoApproveEndpoint(rootTaskId);
    if (!path)
        throw APIError::invalidURL();
    const boost::json::object body{{"enabled", enabled}};
    const auto answer = co_await client.postConfirmingExecutionApprovalRisk(std::move(*path), json::write(body), std::move(confirm));
    auto outcome = TaskAutoApproveOutcome::decode(answer);
    if (!outcome)
        throw APIError::invalidResponse();
    co_return *outcome;
}

} // namespace nuvlo
