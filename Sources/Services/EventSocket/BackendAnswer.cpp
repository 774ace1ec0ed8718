#include "Services/EventSocket/BackendAnswer.h"

#include "Platform/JSON/JSONWriter.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

namespace {
constexpr auto answerTimeout = std::chrono::seconds(10);
}

boost::asio::awaitable<void> BackendAnswer::post(APIClient& client, std::string path, boost::json::object body)
{
    std::string text;
    try {
        text = json::write(body);
    } catch (const std::exception&) {
        co_return;
    }
    auto request = APIRequest::json("POST", std::move(path), std::move(text), answerTimeout);
    request.waitsForBackend = false;
    try {
        co_await client.send(std::move(request));
    } catch (const std::exception&) {
        // The backend sees no answer for this request; nothing retries.
    }
}

std::int64_t BackendAnswer::timestampMilliseconds()
{
    const auto now = runtime::Runtime::current().clock().wallNow();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

} // namespace nuvlo
