#include "Services/Transcription/TranscriptionAPI.h"

#include <fmt/format.h>

#include "Models/TranscriptionReadinessResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

boost::asio::awaitable<std::optional<std::string>> transcriptionUnavailableMessage(APIClient& client)
{
    try {
        const auto answer = co_await client.get("/transcription/readiness");
        co_return json::decodeJSON<TranscriptionReadinessResponse>(answer).blockingMessage();
    } catch (const std::exception&) {
        co_return std::nullopt;  // a failure never blocks a recording
    }
}

boost::asio::awaitable<TranscriptionHistoryResponse> listTranscriptions(APIClient& client, std::optional<std::int64_t> days,
                                                                        std::int64_t limit)
{
    auto path = fmt::format("/transcription/history?limit={}", limit);
    if (days)
        path += fmt::format("&days={}", *days);
    co_return json::decodeJSON<TranscriptionHistoryResponse>(co_await client.get(std::move(path)));
}

} // namespace nuvlo
