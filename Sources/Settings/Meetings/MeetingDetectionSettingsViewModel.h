// The meeting and call detection settings as the settings window's panes share them: so far what
// the Home pane needs (the settings, the enabled switch and the status text); the detection pane
// completes it. No operation fails to its caller. Main thread only.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "Models/MeetingDetectionSettingsData.h"
#include "Settings/Shell/FeatureSwitchSettings.h"

namespace nuvlo {

class MeetingDetectionSettingsViewModel : public FeatureSwitchSettings<MeetingDetectionSettingsData> {
public:
    explicit MeetingDetectionSettingsViewModel(APIClient& client);

    boost::asio::awaitable<void> load();
    // Shows the new value at once and returns to the old one when the backend refuses it.
    boost::asio::awaitable<void> updateEnabled(bool value);
};

} // namespace nuvlo
