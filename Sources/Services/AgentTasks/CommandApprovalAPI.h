// How the backend asks before agent tasks run commands: the approval settings, the whitelist of
// command patterns that run unasked, and the switch that lets one task chain run unasked. Changes
// the backend counts as risky are confirmed by the user first (ExecutionApprovalRiskConfirmation).
// Each fails with APIError::backendNotAvailable at once while the backend is not available.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/AddWhitelistRequest.h"
#include "Models/ExecutionApprovalSettings.h"
#include "Models/TaskAutoApproveOutcome.h"
#include "Models/UpdateApprovalSettingsRequest.h"
#include "Models/UpdateWhitelistRequest.h"
#include "Models/WhitelistPattern.h"
#include "Models/WhitelistResponse.h"
#include "Services/Security/ExecutionApprovalRiskConfirmation.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<ExecutionApprovalSettings> getApprovalSettings(APIClient& client);
// A risk demand is asked with the alert.
boost::asio::awaitable<ExecutionApprovalSettings> updateApprovalSettings(APIClient& client,
                                                                         UpdateApprovalSettingsRequest change);

boost::asio::awaitable<WhitelistResponse> getWhitelistPatterns(APIClient& client);
// Only status 200 is a success; a risk demand is asked with the alert.
boost::asio::awaitable<WhitelistPattern> addWhitelistPattern(APIClient& client, AddWhitelistRequest request);
boost::asio::awaitable<WhitelistPattern> updateWhitelistPattern(APIClient& client, std::string id,
                                                                UpdateWhitelistRequest request);
boost::asio::awaitable<void> removeWhitelistPattern(APIClient& client, std::string id);

// "/api/v1/agent-tasks/auto-approve/" and the trimmed id as one path segment; none for an id that
// is blank, "." or "..".
std::optional<std::string> taskAutoApproveEndpoint(std::string_view rootTaskId);
// A risk demand is asked through `confirm`, or the alert when there is none.
boost::asio::awaitable<TaskAutoApproveOutcome> setTaskAutoApprove(APIClient& client, std::string rootTaskId,
                                                                  bool enabled,
                                                                  ExecutionApprovalRiskConfirmation::Confirm confirm = {});

} // namespace nuvlo
