#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"

#include "Models/AmbientSuggestionOperationResponse.h"
#include "Models/AmbientSuggestionOutcomeRequest.h"
#include "Models/AmbientSuggestionSettingsGetResponse.h"
#include "Models/AmbientSuggestionSettingsUpdateResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/Settings/BackendAvailability.h"

namespace nuvlo {

namespace {

constexpr const char* kAmbientSuggestionsSettingsPath = "/settings/ambient-suggestions";

} // namespace

boost::asio::awaitable<AmbientSuggestionSettingsData> getAmbientSuggestionSettings(APIClient& client)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.get(kAmbientSuggestionsSettingsPath);
    co_return json::decodeJSON<AmbientSuggestionSettingsGetResponse>(answer).settings;
}

boost::asio::awaitable<AmbientSuggestionSettingsData> updateAmbientSuggestionSettings(APIClient& client,
                                                                                     AmbientSuggestionSettingsUpdate change)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.put(kAmbientSuggestionsSettingsPath, json::encodeJSON(change));
    co_return json::decodeJSON<AmbientSuggestionSettingsUpdateResponse>(answer).updatedSettings;
}

boost::asio::awaitable<AmbientSuggestionStatusResponse> getAmbientSuggestionStatus(APIClient& client)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.get("/ambient-suggestions/status");
    co_return json::decodeJSON<AmbientSuggestionStatusResponse>(answer);
}

boost::asio::awaitable<std::optional<AmbientSuggestionRecord>>
updateAmbientSuggestionOutcome(APIClient& client, std::string suggestionId, std::string outcome)
{
    requireAvailableBackend(client);
    auto path = "/ambient-suggestions/suggestions/" + URLEncoding::pathSegment(suggestionId) + "/outcome";
    const auto body = json::encodeJSON(AmbientSuggestionOutcomeRequest{std::move(outcome)});
    const auto answer = co_await client.post(std::move(path), body, 120, false);
    co_return json::decodeJSON<AmbientSuggestionOperationResponse>(answer).suggestion;
}

} // namespace nuvlo
