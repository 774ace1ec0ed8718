// The browser-automation pane's state: the backend's settings record and the text of the last
// failure. No operation fails to its caller. Made once by the settings window; main thread only.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/BrowserAutomationSettings.h"
#include "Models/UpdateBrowserAutomationSettingsRequest.h"
#include "Services/Settings/LoadChangeOrder.h"

namespace nuvlo {

class APIClient;

class BrowserAutomationSettingsViewModel {
public:
    explicit BrowserAutomationSettingsViewModel(APIClient& apiClient) : apiClient_(apiClient) {}

    std::optional<BrowserAutomationSettings> settings;
    bool isLoading = false;
    std::optional<std::string> errorMessage;

    // Reads after the changes under way, and again when one begins meanwhile.
    boost::asio::awaitable<void> loadSettings();
    // Sends the fields the request sets; the backend's answer becomes the record.
    boost::asio::awaitable<void> updateSettings(UpdateBrowserAutomationSettingsRequest request);
    // Forgets the domain's approval, and drops every entry of it from the record.
    boost::asio::awaitable<void> removeRememberedDomain(std::string domain);
    boost::asio::awaitable<void> clearNuvloAutomationBrowserProfile();

private:
    APIClient& apiClient_;
    LoadChangeOrder settingsOrder_;
};

} // namespace nuvlo
