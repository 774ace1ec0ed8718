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
    std::optional<bool> keepLoadedWhileWindowOpen;
    std::string visionModel;
    std::string languageModel;
    std::string reasoningModel;
    std::string transcriptionModel;
    bool useApiModels = false;
    bool closeAssistantSessionOnInsert = false;
    std::optional<std::string> assistantOutputPasteMode;

    static ModelSettingsPayload decode(const json::Decoder& in)
    {
        auto object = in.object();
        return {.persistenceDuration = object.required<std::int64_t>("persistenceDuration"),
                .keepLoadedWhileWindowOpen = object.optional<bool>("keepLoadedWhileWindowOpen"),
                .visionModel = object.required<std::string>("visionModel"),
                .languageModel = object.required<std::string>("languageModel"),
                .reasoningModel = object.required<std::string>("reasoningModel"),
                .transcriptionModel = object.required<std::string>("transcriptionModel"),
                .useApiModels = object.required<bool>("useApiModels"),
                .closeAssistantSessionOnInsert = object.required<bool>("closeAssistantSessionOnInsert"),
                .assistantOutputPasteMode = object.optional<std::string>("assistantOutputPasteMode")};
    }
};

struct ModelSettingsResponse {
    std::string status;
    ModelSettingsPayload settings;

    static ModelSettingsResponse decode(const json::Decoder& in)
    {
        auto object = in.object();
        return {.status = object.required<std::string>("status"),
                .settings = object.required<ModelSettingsPayload>("settings")};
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
