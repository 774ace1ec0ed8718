#include "Services/Settings/TranscriptionSettingsChange.h"

#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

boost::asio::awaitable<void> changeTranscriptionSettings(APIClient& client,
                                                         std::function<void(TranscriptionSettings&)> change)
{
    static constexpr const char* path = "/settings/transcription";
    auto& caches = client.settingsCaches();
    const auto turn = co_await caches.transcriptionWidgetUpdates.wait();
    const std::string answer = co_await client.get(path);
    auto record = json::decodeJSON<TranscriptionSettingsResponse>(answer).settings;
    caches.cachedTranscriptionSettings.replace(record);
    change(record);
    std::string body = json::encodeJSON(record);
    co_await client.put(path, std::move(body));
    caches.cachedTranscriptionSettings.replace(std::move(record));
}

} // namespace nuvlo
