#include "Services/MemoryCards/MemoryCardsAPI.h"

#include <functional>

#include "Models/DerozuNarrativeRunResponse.h"
#include "Models/DerozuSettingsGetResponse.h"
#include "Models/DerozuSettingsUpdateResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

enum class Verb { get, put, post };

// Callers name their call before awaiting: g++ 12 destroys a braced temporary in a co_await argument twice.

struct MemoryCardCall {
    Verb verb;
    std::string path;
    // Empty for no request line.
    std::string requestLine;
    std::string_view failurePrefix;
    // The body of a PUT, encoded once the call is under way.
    std::function<std::string()> body;
};

template <class Answer>
boost::asio::awaitable<Answer> perform(APIClient& client, MemoryCardCall call)
{
    if (!client.isBackendAvailable())
        throw APIError::backendNotAvailable();
    if (!call.requestLine.empty())
        DevLogger::shared().info(call.requestLine, "APIClient");
    try {
        std::string answer;
        switch (call.verb) {
        case Verb::get: answer = co_await client.get(call.path); break;
        case Verb::put: answer = co_await client.put(call.path, call.body()); break;
        case Verb::post: answer = co_await client.postForData(call.path, std::optional(EmptyBody{})); break;
        }
        co_return json::decodeJSON<Answer>(answer);
    } catch (const std::exception& error) {
        DevLogger::shared().error(std::string(call.failurePrefix) + LogRedactor::text(error.what()), "APIClient");
        throw;
    }
}

boost::asio::awaitable<std::optional<std::string>> command(APIClient& client, std::string path, std::string_view what,
                                                           std::string_view failurePrefix)
{
    auto requestLine = "📤 POST request to " + std::string(what) + ": " + path;
    MemoryCardCall call{Verb::post, std::move(path), std::move(requestLine), failurePrefix, {}};
    co_return (co_await perform<DerozuNarrativeRunResponse>(client, std::move(call))).message;
}

} // namespace

boost::asio::awaitable<DerozuSettingsData> getDerozuSettings(APIClient& client)
{
    MemoryCardCall call{Verb::get, "/settings/derozu", "📤 GET request for Derozu settings: /settings/derozu",
                        "❌ Failed to fetch Derozu settings: ", {}};
    co_return (co_await perform<DerozuSettingsGetResponse>(client, std::move(call))).settings;
}

boost::asio::awaitable<DerozuSettingsData> updateDerozuSettings(APIClient& client, DerozuSettingsData settings)
{
    MemoryCardCall call{Verb::put, "/settings/derozu", "📤 PUT request to update Derozu settings: /settings/derozu",
                        "❌ Failed to update Derozu settings: ",
                        [settings = std::move(settings)] { return json::encodeJSON(settings); }};
    co_return (co_await perform<DerozuSettingsUpdateResponse>(client, std::move(call))).updatedSettings;
}

boost::asio::awaitable<DerozuStatsData> getDerozuStats(APIClient& client)
{
    MemoryCardCall call{Verb::get, "/settings/derozu/stats", "📤 GET request for Derozu stats: /settings/derozu/stats",
                        "❌ Failed to fetch Derozu stats: ", {}};
    co_return co_await perform<DerozuStatsData>(client, std::move(call));
}

boost::asio::awaitable<std::optional<std::string>> runDerozuCardingNow(APIClient& client)
{
    co_return co_await command(client, "/settings/derozu/carding/run-now", "run Derozu carding pass",
                               "❌ Failed to run Derozu carding pass: ");
}

boost::asio::awaitable<std::optional<std::string>> runDerozuNarrativeNow(APIClient& client)
{
    co_return co_await command(client, "/settings/derozu/narrative/run-now", "run Derozu narrative pass",
                               "❌ Failed to run Derozu narrative pass: ");
}

boost::asio::awaitable<std::optional<std::string>> retryFailedDerozuNarratives(APIClient& client)
{
    co_return co_await command(client, "/settings/derozu/narrative/retry-failed", "retry failed Derozu narratives",
                               "❌ Failed to retry failed Derozu narratives: ");
}

boost::asio::awaitable<std::optional<std::string>> cancelDerozuNarrative(APIClient& client)
{
    co_return co_await command(client, "/settings/derozu/narrative/cancel", "cancel Derozu narrative pass",
                               "❌ Failed to cancel Derozu narrative pass: ");
}

boost::asio::awaitable<NarrativeProgressData> getNarrativeProgress(APIClient& client)
{
    // Polled by the pane: no request line.
    MemoryCardCall call{Verb::get, "/settings/derozu/narrative/progress", "", "❌ Failed to fetch narrative progress: ", {}};
    co_return co_await perform<NarrativeProgressData>(client, std::move(call));
}

} // namespace nuvlo
