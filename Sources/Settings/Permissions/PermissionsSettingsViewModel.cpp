#include "Settings/Permissions/PermissionsSettingsViewModel.h"

#include <functional>
#include <utility>
#include <variant>

#include "Services/AgentTasks/CommandApprovalAPI.h"

namespace nuvlo {

namespace {

std::string failureText(std::string_view prefix, const std::exception& error) { return std::string(prefix) + error.what(); }

// The policy with the whitelist, or the failure's text.
using ApprovalRead = std::variant<std::pair<ExecutionApprovalSettings, WhitelistResponse>, std::string>;

boost::asio::awaitable<ApprovalRead> readApprovalData(APIClient& client)
{
    std::string failure;
    try {
        auto settings = co_await getApprovalSettings(client);
        auto whitelist = co_await getWhitelistPatterns(client);
        co_return std::pair(std::move(settings), std::move(whitelist));
    } catch (const std::exception& error) {
        failure = failureText("Failed to load command approval settings: ", error);
    }
    co_return failure;
}

} // namespace

boost::asio::awaitable<void> PermissionsSettingsViewModel::loadApprovalData()
{
    isLoading.set(true);
    errorMessage.set(std::nullopt);
    std::function<boost::asio::awaitable<ApprovalRead>()> read = [this] { return readApprovalData(apiClient_); };
    auto loading = approvalOrder_.load(std::move(read));
    auto answer = co_await std::move(loading);
    if (auto* failure = std::get_if<std::string>(&answer))
        co_return handleLoadFailure(std::move(*failure));
    auto& [settings, whitelist] = std::get<0>(answer);
    storeApprovalSettings(std::move(settings), std::int64_t(whitelist.patterns.size()));
    whitelistPatterns.set(std::move(whitelist.patterns));
    isLoading.set(false);
}

void PermissionsSettingsViewModel::handleLoadFailure(std::string text)
{
    approvalSettings.set(std::nullopt);
    whitelistPatterns.set({});
    errorMessage.set(std::move(text));
    isLoading.set(false);
}

boost::asio::awaitable<void> PermissionsSettingsViewModel::updateApprovalSettings(UpdateApprovalSettingsRequest request)
{
    const auto change = approvalOrder_.beginChange();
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
    const auto change = approvalOrder_.beginChange();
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
    const auto change = approvalOrder_.beginChange();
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
    const auto change = approvalOrder_.beginChange();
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
