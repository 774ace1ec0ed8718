#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"

#include "Services/MeetingDetection/MeetingDetectionAPI.h"

namespace nuvlo {

MeetingDetectionSettingsViewModel::MeetingDetectionSettingsViewModel(APIClient& client)
    : FeatureSwitchSettings(client, "Meeting/Call Detection")
{
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::load() { return loadWith(getMeetingDetectionSettings(client_)); }

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateEnabled(bool value)
{
    MeetingDetectionSettingsUpdate change;
    change.enabled = value;
    return updateEnabledWith(value, updateMeetingDetectionSettings(client_, change));
}

} // namespace nuvlo
