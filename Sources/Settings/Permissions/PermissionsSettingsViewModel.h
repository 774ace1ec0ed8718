// What the command-security pane shows: the backend's command-approval policy and its whitelist,
// a loading flag and the last failure text. Operations never fail towards their caller: they
// leave their outcome in `errorMessage` (none is success). Risky changes go through the risk
// confirmation's alert. Made once by the settings window; main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ExecutionApprovalSettings.h"
#include "Models/UpdateApprovalSettingsRequest.h"
#include "Models/WhitelistPattern.h"
#include "Platform/Runtime/Observable.h"
#include "Services/Settings/LoadChangeOrder.h"

namespace nuvlo {

class APIClient;

class PermissionsSettingsViewModel {
public:
    explicit PermissionsSettingsViewModel(APIClient& apiClient) : apiClient_(apiClient) {}

    // After a load, the count is that of the loaded list; after a refresh, the backend's total.
    runtime::Observable<std::optional<ExecutionApprovalSettings>> approvalSettings;
    runtime::Observable<std::vector<WhitelistPattern>> whitelistPatterns;
    runtime::Observable<bool> isLoading{false};
    runtime::Observable<std::optional<std::string>> errorMessage;

    // The policy, then the whitelist; a failure of either leaves no policy and an empty list. Read
    // after the changes under way, and again when one begins meanwhile.
    boost::asio::awaitable<void> loadApprovalData();
    boost::asio::awaitable<void> updateApprovalSettings(UpdateApprovalSettingsRequest request);
    boost::asio::awaitable<void> addWhitelistPattern(std::string pattern, std::string patternType, std::string description);
    boost::asio::awaitable<void> updateWhitelistPattern(std::string id, std::string pattern, std::string patternType,
                                                        std::string description);
    boost::asio::awaitable<void> removeWhitelistPattern(std::string id);

private:
    // After a change: the list and the count as the backend now has them; a failure changes nothing.
    boost::asio::awaitable<void> refreshWhitelist();
    void handleLoadFailure(std::string text);
    void storeApprovalSettings(ExecutionApprovalSettings settings, std::int64_t whitelistCount);

    APIClient& apiClient_;
    LoadChangeOrder approvalOrder_;
};

} // namespace nuvlo
