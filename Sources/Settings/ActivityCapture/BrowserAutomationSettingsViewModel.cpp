#include "Settings/ActivityCapture/BrowserAutomationSettingsViewModel.h"

#include <exception>
#include <functional>
#include <variant>

#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/ValueOrNone.h"
#include "Services/Settings/BrowserAutomationSettingsAPI.h"

namespace nuvlo {

namespace {

std::string browserFailureText(const std::string& prefix, const std::exception_ptr& failure)
{
    return prefix + runtime::describeFailure(failure, "Unknown error");
}

} // namespace

boost::asio::awaitable<void> BrowserAutomationSettingsViewModel::loadSettings()
{
    isLoading = true;
    errorMessage.reset();
    std::function<boost::asio::awaitable<std::variant<BrowserAutomationSettings, std::exception_ptr>>()> read = [this] {
        auto reading = getBrowserAutomationSettings(apiClient_);
        return runtime::valueOrFailure(std::move(reading));
    };
    auto loading = settingsOrder_.load(std::move(read));
    auto answer = co_await std::move(loading);
    if (auto* record = std::get_if<BrowserAutomationSettings>(&answer))
        settings = std::move(*record);
    else
        errorMessage = browserFailureText("Failed to load browser automation settings: ", std::get<std::exception_ptr>(answer));
    isLoading = false;
}

boost::asio::awaitable<void> BrowserAutomationSettingsViewModel::updateSettings(UpdateBrowserAutomationSettingsRequest request)
{
    const auto change = settingsOrder_.beginChange();
    std::exception_ptr failure;
    try {
        auto update = updateBrowserAutomationSettings(apiClient_, std::move(request));
        settings = co_await std::move(update);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        errorMessage = browserFailureText("Failed to update browser automation settings: ", failure);
    else
        errorMessage.reset();
}

boost::asio::awaitable<void> BrowserAutomationSettingsViewModel::removeRememberedDomain(std::string domain)
{
    const auto change = settingsOrder_.beginChange();
    std::exception_ptr failure;
    try {
        auto removal = deleteBrowserSensitiveDomainApproval(apiClient_, domain);
        co_await std::move(removal);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        errorMessage = browserFailureText("Failed to remove " + domain + ": ", failure);
    else if (settings)
        std::erase_if(settings->approvedSensitiveFillDomains, [&](const auto& approval) { return approval.domain == domain; });
}

boost::asio::awaitable<void> BrowserAutomationSettingsViewModel::clearNuvloAutomationBrowserProfile()
{
    std::exception_ptr failure;
    try {
        co_await clearAutomationBrowserProfile(apiClient_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        errorMessage = browserFailureText("Failed to clear Nuvlo Automation Browser profile: ", failure);
    else
        errorMessage.reset();
}

} // namespace nuvlo
