#include "Services/Settings/VoiceModeSettingsAPI.h"

#include "Models/VoiceModeSettingsUpdate.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

boost::asio::awaitable<VoiceModeStatus> getVoiceModeStatus(APIClient& client)
{
    co_return co_await client.get<VoiceModeStatus>("/voice-mode/status", json::KeyDecodingStrategy::convertFromSnakeCase, false);
}

boost::asio::awaitable<VoiceModeSettings> updateVoiceModeSettings(APIClient& client, bool enabled)
{
    co_return co_await client.put<VoiceModeSettings>("/voice-mode/settings", VoiceModeSettingsUpdate{enabled},
                                                     json::KeyEncodingStrategy::convertToSnakeCase,
                                                     json::KeyDecodingStrategy::convertFromSnakeCase);
}

} // namespace nuvlo
