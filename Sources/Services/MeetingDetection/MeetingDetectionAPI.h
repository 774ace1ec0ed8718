// The backend's call detector: its settings, its state, starting and stopping it, and what the
// user did with a meeting-detected prompt. Each fails with APIError::backendNotAvailable at once
// while the backend is not available.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/MeetingDetectionOperationResponse.h"
#include "Models/MeetingDetectionSettingsData.h"
#include "Models/MeetingDetectionSettingsUpdate.h"
#include "Models/MeetingDetectionStatusResponse.h"

namespace nuvlo {

// The resource the meeting-detection settings are kept in.
inline constexpr const char* meetingDetectionSettingsPath = "/settings/meeting-detection";

class APIClient;

boost::asio::awaitable<MeetingDetectionSettingsData> getMeetingDetectionSettings(APIClient& client);
// The settings after the change, whatever the answer's status says.
boost::asio::awaitable<MeetingDetectionSettingsData> updateMeetingDetectionSettings(APIClient& client,
                                                                                   MeetingDetectionSettingsUpdate change);
boost::asio::awaitable<MeetingDetectionStatusResponse> getMeetingDetectionStatus(APIClient& client);
boost::asio::awaitable<MeetingDetectionOperationResponse> dismissMeetingDetectionPrompt(APIClient& client,
                                                                                       std::string promptKey, bool joined);
boost::asio::awaitable<MeetingDetectionOperationResponse> startMeetingDetection(APIClient& client);
boost::asio::awaitable<MeetingDetectionOperationResponse> stopMeetingDetection(APIClient& client);

} // namespace nuvlo
