// The browser-automation pane's state, over the backend client. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

class APIClient;

class BrowserAutomationSettingsViewModel {
public:
    explicit BrowserAutomationSettingsViewModel(APIClient& apiClient) : apiClient_(apiClient) {}

private:
    APIClient& apiClient_;
};

} // namespace nuvlo
