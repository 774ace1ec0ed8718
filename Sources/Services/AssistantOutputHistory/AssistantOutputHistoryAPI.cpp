#include "Services/AssistantOutputHistory/AssistantOutputHistoryAPI.h"

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

using namespace std::chrono_literals;

boost::asio::awaitable<AssistantSessionRehydrateResponse> rehydrateAssistantSession(APIClient& client, std::int64_t id)
{
    if (!client.isBackendAvailable())
        throw APIError::backendNotAvailable();
    APIRequest request;
    request.method = "POST";
    request.path = "/assistant-sessions/rehydrate-from-history/" + std::to_string(id);
    request.headers.set("Content-Type", "application/json");
    request.timeout = 60s;
    request.waitsForBackend = false;
    const auto answer = co_await client.send(std::move(request));
    if (answer.status < 200 || answer.status > 299)
        throw APIError::serverError(answer.status);
    co_return json::decodeJSON<AssistantSessionRehydrateResponse>(answer.body);
}

} // namespace nuvlo
