// The backend's proactive-suggestion evaluator: its settings, its state, and the user's verdict on
// one suggestion. Each fails with APIError::backendNotAvailable at once while the backend is not
// available.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/AmbientSuggestionRecord.h"
#include "Models/AmbientSuggestionSettingsData.h"
#include "Models/AmbientSuggestionSettingsUpdate.h"
#include "Models/AmbientSuggestionStatusResponse.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<AmbientSuggestionSettingsData> getAmbientSuggestionSettings(APIClient& client);
// The settings after the change, whatever the answer's status says.
boost::asio::awaitable<AmbientSuggestionSettingsData> updateAmbientSuggestionSettings(APIClient& client,
                                                                                     AmbientSuggestionSettingsUpdate change);
boost::asio::awaitable<AmbientSuggestionStatusResponse> getAmbientSuggestionStatus(APIClient& client);
// The suggestion as the backend now has it, if the answer carries one (even with "success" false).
boost::asio::awaitable<std::optional<AmbientSuggestionRecord>>
updateAmbientSuggestionOutcome(APIClient& client, std::string suggestionId, std::string outcome);

} // namespace nuvlo
