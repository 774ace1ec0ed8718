// The meeting and call detection settings as the settings window's panes share them: so far what
// the Home pane needs (the settings, the enabled switch and the status text); the detection pane
// completes it. No operation fails to its caller. Main thread only.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/MeetingDetectionSettingsData.h"

namespace nuvlo {

class APIClient;

class MeetingDetectionSettingsViewModel {
public:
    explicit MeetingDetectionSettingsViewModel(APIClient& client) : client_(client) {}

    std::optional<MeetingDetectionSettingsData> settings;
    bool enabled = false;
    // Callers clear it before an update and read it after.
    std::optional<std::string> statusMessage;

    boost::asio::awaitable<void> load();
    // Shows the new value at once and returns to the old one when the backend refuses it.
    boost::asio::awaitable<void> updateEnabled(bool value);

private:
    APIClient& client_;
};

} // namespace nuvlo
