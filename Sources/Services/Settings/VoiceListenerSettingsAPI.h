// The voice listener's on-off switch. Both operations log each step and fail with
// APIError::backendNotAvailable at once while the backend is not available.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "Models/VoiceListenerSettingsData.h"

namespace nuvlo {

// The resource the voice listener's switch is kept in.
inline constexpr const char* voiceListenerSettingsPath = "/settings/voice-listener/settings";

class APIClient;

boost::asio::awaitable<VoiceListenerSettingsData> getVoiceListenerSettings(APIClient& client);
// The answer is the backend's setting after the change, which may differ from the one asked for.
boost::asio::awaitable<VoiceListenerSettingsData> updateVoiceListenerSettings(APIClient& client, bool enabled);

} // namespace nuvlo
