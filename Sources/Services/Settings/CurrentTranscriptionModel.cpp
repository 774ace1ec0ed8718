#include "Services/Settings/CurrentTranscriptionModel.h"

#include <cstdint>
#include <optional>

#include "Platform/JSON/Coding.h"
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

} // namespace

boost::asio::awaitable<std::string> getCurrentTranscriptionModel(APIClient& client)
{
    try {
        const auto answer = co_await client.get("/settings/models");
        co_return json::decodeJSON<ModelSettingsResponse>(answer, json::KeyDecodingStrategy::convertFromSnakeCase)
            .settings.transcriptionModel;
    } catch (const std::exception& error) {
        client.logger().error("❌ Failed fetching current transcription model: " + LogRedactor::text(error.what()));
        throw;
    }
}

} // namespace nuvlo
