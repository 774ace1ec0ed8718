#include "Settings/Permissions/PermissionsSettingsViewModel.h"

#include "Services/AgentTasks/CommandApprovalAPI.h"

namespace nuvlo {

namespace {

std::string failureText(std::string_view prefix, const std::exception& error) { return std::string(prefix) + error.what(); }

} // namespace

boost::asio::awaitable<void> PermissionsSettingsViewModel::loadApprovalData()
{
    isLoading.set(true);
    errorMessage.set(std::nullopt);
    try {
        auto settings = co_await getApprovalSettings(apiClient_);
        auto whitelist = co_await getWhitelistPatterns(apiClient_);
        storeApprovalSettings(std::move(settings), std::int64_t(whitelist.patterns.size()));
        whitelistPatterns.set(std::move(whitelist.patterns));
        isLoading.set(false);
    } catch (const std::exception& error) {
        handleLoadFailure(error);
    }
}

void PermissionsSettingsViewModel::handleLoadFailure(const std::exception& error)
{
    approvalSettings.set(std::nullopt);
    whitelistPatterns.set({});
    errorMessage.set(failureText("Failed to load command approval settings: ", error));
    isLoading.set(false);
}

boost::asio::awaitable<void> PermissionsSettingsViewModel::updateApprovalSettings(UpdateApprovalSettingsRequest request)
{
    errorMessage.set(std::nullopt);
    try {
        approvalSettings.set(co_await nuvlo::updateApprovalSettings(apiClient_, std::move(request)));
    } catch (const std::exception& error) {
        errorMessage.set(failureText("Failed to update command approval settings: ", error));
    }
}

boost::asio::awaitable<void> PermissionsSettingsViewModel::addWhitelistPattern(std::string pattern, std::string patternType,
                                                                               std::string description)
{
    errorMessage.set(std::nullopt);
    AddWhitelistRequest request;
    request.pattern = std::move(pattern);
    request.patternType = std::move(patternType);
    request.description = std::move(description);
    request.riskLevel = "low";
    std::optional<WhitelistPattern> added;
    try {
        added = co_await nuvlo::addWhitelistPattern(apiClient_, std::move(request));
    } catch (const std::exception& error) {
        errorMessage.set(failureText("Failed to add whitelist pattern: ", error));
        co_return;
    }
    auto patterns = whitelistPatterns.get();
    patterns.push_back(std::move(*added));
    whitelistPatterns.set(std::move(patterns));
    co_await refreshWhitelist();
}

boost::asio::awaitable<void> PermissionsSettingsViewModel::updateWhitelistPattern(std::string id, std::string pattern,
                                                                                  std::string patternType,
                                                                                  std::string description)
{
    errorMessage.set(std::nullopt);
    UpdateWhitelistRequest request;
    request.pattern = std::move(pattern);
    request.patternType = std::move(patternType);
    request.description = std::move(description);
    std::optional<WhitelistPattern> updated;
    try {
        updated = co_await nuvlo::updateWhitelistPattern(apiClient_, id, std::move(request));
    } catch (const std::exception& error) {
        errorMessage.set(failureText("Failed to update whitelist pattern: ", error));
        co_return;
    }
    auto patterns = whitelistPatterns.get();
    if (const auto found = std::ranges::find(patterns, id, &WhitelistPattern::id); found != patterns.end()) {
        *found = std::move(*updated);
        whitelistPatterns.set(std::move(patterns));
    }
    co_await refreshWhitelist();
}

boost::asio::awaitable<void> PermissionsSettingsViewModel::removeWhitelistPattern(std::string id)
{
    errorMessage.set(std::nullopt);
    try {
        co_await nuvlo::removeWhitelistPattern(apiClient_, id);
    } catch (const std::exception& error) {
        errorMessage.set(failureText("Failed to remove whitelist pattern: ", error));
        co_return;
    }
    auto patterns = whitelistPatterns.get();
    std::erase_if(patterns, [&](const WhitelistPattern& pattern) { return pattern.id == id; });
    whitelistPatterns.set(std::move(patterns));
    co_await refreshWhitelist();
}

boost::asio::awaitable<void> PermissionsSettingsViewModel::refreshWhitelist()
{
    std::optional<WhitelistResponse> refreshed;
    try {
        refreshed = co_await getWhitelistPatterns(apiClient_);
    } catch (const std::exception&) {
        co_return;
    }
    whitelistPatterns.set(std::move(refreshed->patterns));
    if (const auto& settings = approvalSettings.get())
        storeApprovalSettings(*settings, refreshed->totalCount);
}

void PermissionsSettingsViewModel::storeApprovalSettings(ExecutionApprovalSettings settings, std::int64_t whitelistCount)
{
    settings.whitelistedCount = whitelistCount;
    approvalSettings.set(std::move(settings));
}

} // namespace nuvlo
