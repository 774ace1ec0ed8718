// The permission panes' state, over the backend client. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

class APIClient;

class PermissionsSettingsViewModel {
public:
    explicit PermissionsSettingsViewModel(APIClient& apiClient) : apiClient_(apiClient) {}

private:
    APIClient& apiClient_;
};

} // namespace nuvlo
