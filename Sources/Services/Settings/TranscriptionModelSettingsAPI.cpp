#include "Services/Settings/TranscriptionModelSettingsAPI.h"

#include <boost/json/object.hpp>

#include "Models/ToggleRequest.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/Settings/BackendAvailability.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

namespace {

constexpr const char* kModels = "/settings/api_models/transcription";

} // namespace

boost::asio::awaitable<TranscriptionAPIModelsResponse> getApiTranscriptionModels(APIClient& client)
{
    requireAvailableBackend(client);
    co_return json::decodeJSON<TranscriptionAPIModelsResponse>(co_await client.get(kModels));
}

boost::asio::awaitable<SwapTranscriptionModelResponse> swapTranscriptionModel(APIClient& client, std::string modelId)
{
    requireAvailableBackend(client);
    auto body = json::write(boost::json::object{{"model_id", modelId}});
    const auto answer = co_await client.post("/settings/transcription/model/swap", std::move(body), 180.0, false);
    auto swapped = json::decodeJSON<SwapTranscriptionModelResponse>(answer);
    client.settingsCaches().cachedTranscriptionSettings.modify(
        [&](TranscriptionSettings& settings) { settings.selectedModel = swapped.modelId; });
    co_return swapped;
}

boost::asio::awaitable<TranscriptionAPIToggleResponse> toggleApiTranscriptionModels(APIClient& client, bool enabled)
{
    requireAvailableBackend(client);
    auto body = json::encodeJSON(ToggleRequest{enabled});
    const auto answer = co_await client.put(std::string(kModels) + "/toggle", std::move(body));
    co_return json::decodeJSON<TranscriptionAPIToggleResponse>(answer);
}

boost::asio::awaitable<std::string> updateTranscriptionProvider(APIClient& client, std::string provider, bool enabled)
{
    requireAvailableBackend(client);
    const auto path = std::string(kModels) + "/providers/" + URLEncoding::pathSegment(provider);
    // The provider's body has the one switch, the shape of the master switch's.
    auto body = json::encodeJSON(ToggleRequest{enabled});
    co_return co_await client.put(path, std::move(body));
}

boost::asio::awaitable<std::string> updateTranscriptionApiModel(APIClient& client, std::string provider,
                                                                std::string modelId, bool enabled, bool setAsDefault)
{
    requireAvailableBackend(client);
    const auto path = std::string(kModels) + "/" + URLEncoding::pathSegment(provider) + "/" + URLEncoding::modelPath(modelId);
    auto body = json::write(boost::json::object{{"enabled", enabled}, {"set_as_default", setAsDefault}});
    co_return co_await client.put(path, std::move(body));
}

} // namespace nuvlo
