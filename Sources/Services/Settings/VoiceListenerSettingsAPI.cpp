#include "Services/Settings/VoiceListenerSettingsAPI.h"

#include "Models/SettingsResponse.h"
#include "Models/VoiceListenerStatusUpdateResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

constexpr const char* kVoiceListenerPath = voiceListenerSettingsPath;
constexpr const char* kContext = "APIClient";

std::string voiceListenerFlag(bool value) { return value ? "true" : "false"; }

void requireAvailable(const APIClient& client, const char* operation)
{
    if (client.isBackendAvailable())
        return;
    DevLogger::shared().error(std::string("Backend not available for ") + operation, kContext);
    throw APIError::backendNotAvailable();
}

} // namespace

boost::asio::awaitable<VoiceListenerSettingsData> getVoiceListenerSettings(APIClient& client)
{
    requireAvailable(client, "getVoiceListenerSettings");
    auto& log = DevLogger::shared();
    log.info(std::string("📤 GET request for Voice Listener settings: ") + kVoiceListenerPath, kContext);
    try {
        const auto settings = json::decodeJSON<VoiceListenerStatusResponse>(co_await client.get(kVoiceListenerPath)).settings;
        log.info("📥 Successfully fetched Voice Listener settings. Enabled: " + voiceListenerFlag(settings.voiceListenerEnabled),
                 kContext);
        co_return settings;
    } catch (const std::exception& error) {
        log.error("❌ Failed to fetch Voice Listener settings: " + LogRedactor::text(error.what()), kContext);
        throw;
    }
}

boost::asio::awaitable<VoiceListenerSettingsData> updateVoiceListenerSettings(APIClient& client, bool enabled)
{
    requireAvailable(client, "updateVoiceListenerSettings");
    auto& log = DevLogger::shared();
    log.info(std::string("📤 PUT request to update Voice Listener settings: ") + kVoiceListenerPath + ", enabled: " + voiceListenerFlag(enabled),
             kContext);
    try {
        auto body = json::encodeJSON(VoiceListenerSettingsData{enabled}, json::KeyEncodingStrategy::convertToSnakeCase);
        const auto answer = co_await client.put(kVoiceListenerPath, std::move(body));
        const auto settings = json::decodeJSON<VoiceListenerStatusUpdateResponse>(answer).updatedSettings;
        log.info("📥 Successfully updated Voice Listener settings. Enabled: " + voiceListenerFlag(settings.voiceListenerEnabled),
                 kContext);
        co_return settings;
    } catch (const std::exception& error) {
        log.error("❌ Failed to update Voice Listener settings: " + LogRedactor::text(error.what()), kContext);
        throw;
    }
}

} // namespace nuvlo
