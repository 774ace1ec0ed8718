#include "Services/Settings/CurrentTranscriptionModel.h"

#include <cstdint>
#include <optional>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

// The model settings as this read needs them: every required field must be there although only
// the transcription model is used. Keys arrive in snake_case and are converted.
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

struct ModelSettingsResponse {
    std::string status;
    ModelSettingsPayload settings;

    static constexpr auto fields()
    {
        return json::fields(json::required("status", &ModelSettingsResponse::status),
                            json::required("settings", &ModelSettingsResponse::settings));
    }
};

// The answer's "settings" object as it came, once the whole answer decoded.
boost::asio::awaitable<boost::json::object> readModelSettings(APIClient& client)
{
    const std::string body = co_await client.get("/settings/models");
    const auto answer = json::parse(body);
    json::decode<ModelSettingsResponse>(answer, json::KeyDecodingStrategy::convertFromSnakeCase);
    co_return answer.as_object().at("settings").as_object();
}

} // namespace

boost::asio::awaitable<std::string> getCurrentTranscriptionModel(APIClient& client, bool quiet)
{
    try {
        const auto answer = co_await client.get("/settings/models");
        co_return json::decodeJSON<ModelSettingsResponse>(answer, json::KeyDecodingStrategy::convertFromSnakeCase)
            .settings.transcriptionModel;
    } catch (const std::exception& error) {
        if (!quiet)
            client.logger().error("❌ Failed fetching current transcription model: " + LogRedactor::text(error.what()));
        throw;
    }
}

boost::asio::awaitable<void> setCurrentTranscriptionModel(APIClient& client, std::string modelId)
{
    auto settings = co_await readModelSettings(client);
    settings["transcription_model"] = modelId;
    std::string body = json::write(settings);
    co_await client.put("/settings/models", std::move(body));
}

} // namespace nuvlo
