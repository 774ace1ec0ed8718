#include "Services/Settings/CurrentTranscriptionModel.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

constexpr const char* transcriptionModelSettingsPath = "/settings/models";

// The model settings as the dictation's read needs them: every required field must be there
// although only the transcription model is used. Keys arrive in snake_case and are converted.
struct ModelSettingsPayload {
    std::int64_t persistenceDuration = 0;
    std::optional<bool> keepLoadedWhileWindowOpen{};
    std::string visionModel;
    std::string languageModel;
    std::string reasoningModel;
    std::string transcriptionModel;
    bool useApiModels = false;
    bool closeAssistantSessionOnInsert = false;
    std::optional<std::string> assistantOutputPasteMode{};

    static constexpr auto fields()
    {
        using T = ModelSettingsPayload;
        return json::fields(json::required("persistenceDuration", &T::persistenceDuration),
                            json::optional("keepLoadedWhileWindowOpen", &T::keepLoadedWhileWindowOpen),
                            json::required("visionModel", &T::visionModel),
                            json::required("languageModel", &T::languageModel),
                            json::required("reasoningModel", &T::reasoningModel),
                            json::required("transcriptionModel", &T::transcriptionModel),
                            json::required("useApiModels", &T::useApiModels),
                            json::required("closeAssistantSessionOnInsert", &T::closeAssistantSessionOnInsert),
                            json::optional("assistantOutputPasteMode", &T::assistantOutputPasteMode));
    }
};

// The part of the model settings the transcription pane reads and writes back: keys the backend
// added later are neither required nor dropped.
struct TranscriptionSettingsModel {
    std::int64_t persistenceDuration = 0;
    std::string visionModel;
    std::string languageModel;
    std::string reasoningModel;
    std::string transcriptionModel;

    static constexpr auto fields()
    {
        using T = TranscriptionSettingsModel;
        return json::fields(json::required("persistenceDuration", &T::persistenceDuration),
                            json::required("visionModel", &T::visionModel),
                            json::required("languageModel", &T::languageModel),
                            json::required("reasoningModel", &T::reasoningModel),
                            json::required("transcriptionModel", &T::transcriptionModel));
    }
};

struct ReadModelSettings {
    boost::json::object received;
    TranscriptionSettingsModel slice;
};

// The answer's "settings" object as it came, once the answer decoded with the pane's fields.
boost::asio::awaitable<ReadModelSettings> readModelSettings(APIClient& client)
{
    const std::string body = co_await client.get(transcriptionModelSettingsPath);
    auto answer = json::parse(body);
    auto slice = json::decode<SettingsResponse<TranscriptionSettingsModel>>(answer, json::KeyDecodingStrategy::convertFromSnakeCase)
                     .settings;
    co_return ReadModelSettings{std::move(answer.as_object().at("settings").as_object()), std::move(slice)};
}

} // namespace

boost::asio::awaitable<std::string> getCurrentTranscriptionModel(APIClient& client)
{
    try {
        const auto answer = co_await client.get(transcriptionModelSettingsPath);
        co_return json::decodeJSON<SettingsResponse<ModelSettingsPayload>>(answer, json::KeyDecodingStrategy::convertFromSnakeCase)
            .settings.transcriptionModel;
    } catch (const std::exception& error) {
        client.logger().error("❌ Failed fetching current transcription model: " + LogRedactor::text(error.what()));
        throw;
    }
}

boost::asio::awaitable<std::string> loadTranscriptionModelSetting(APIClient& client)
{
    auto read = co_await readModelSettings(client);
    co_return std::move(read.slice.transcriptionModel);
}

boost::asio::awaitable<void> setCurrentTranscriptionModel(APIClient& client, std::string modelId)
{
    // The whole record is written back: within one turn of the record's order, as every writer of it.
    auto taking = client.settingsCaches().orders.of(transcriptionModelSettingsPath).takeTurn();
    const auto turn = co_await std::move(taking);
    auto read = co_await readModelSettings(client);
    read.received["transcription_model"] = modelId;
    std::string body = json::write(read.received);
    co_await client.put(transcriptionModelSettingsPath, std::move(body));
}

} // namespace nuvlo
