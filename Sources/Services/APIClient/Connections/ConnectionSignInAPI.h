// The sign-in exchanges of tool connections that the backend drives: browser OAuth for any tool
// server, Slack OAuth (start and finish) and GitHub's device flow (start and poll). Each is one POST
// with a 120 s time-out whose refusal carries the backend's own message; an answer that does not
// decode fails with json::DecodingError. A `connectionId` signs an existing connection in again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/GitHubDeviceFlowPollResponse.h"
#include "Models/GitHubDeviceFlowStartResponse.h"
#include "Models/SlackOAuthCompleteResponse.h"
#include "Models/SlackOAuthStartResponse.h"
#include "Models/StartOAuthResponse.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo {

class APIClient;

// The caller opens the answer's address in the browser; the callback URL ends the sign-in.
boost::asio::awaitable<StartOAuthResponse> startMCPOAuth(APIClient& client, std::string serverUrl,
                                                         std::string friendlyName, std::optional<std::string> description,
                                                         std::optional<std::string> connectionId);
// Without `requestedScopes` the backend chooses them.
boost::asio::awaitable<SlackOAuthStartResponse> startSlackOAuth(APIClient& client, std::string friendlyName,
                                                                std::string serverUrl,
                                                                std::optional<std::string> description,
                                                                std::optional<std::string> connectionId,
                                                                std::optional<std::vector<std::string>> requestedScopes = {});
// `state` and `code` as the Slack callback URL carried them.
boost::asio::awaitable<SlackOAuthCompleteResponse> completeSlackOAuth(APIClient& client, std::string state,
                                                                      std::string code);
boost::asio::awaitable<GitHubDeviceFlowStartResponse> startGitHubDeviceFlow(APIClient& client, std::string friendlyName,
                                                                            std::string serverUrl,
                                                                            std::optional<std::string> description,
                                                                            std::optional<std::string> connectionId);
// One poll with the start answer's device code.
boost::asio::awaitable<GitHubDeviceFlowPollResponse> pollGitHubDeviceFlow(APIClient& client, std::string deviceCode);
// The wait before the next poll for an interval (the start's or a "pending" answer's) in seconds:
// never below GitHub's 5 s, never above a day however large the interval.
runtime::Duration gitHubDeviceFlowWait(std::int64_t intervalSeconds);

} // namespace nuvlo
