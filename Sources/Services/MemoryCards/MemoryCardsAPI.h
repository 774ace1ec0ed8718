// The memory cards of the memories pane: the settings of the carding and narrative passes, the
// card counts, starting either pass, retrying failed summaries, stopping a summary pass and its
// progress. Every call fails at once with APIError::backendNotAvailable while the backend is not
// known to be up, logs its request (the progress poll excepted), and logs a failure once before
// passing it on unchanged.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/DerozuSettingsData.h"
#include "Models/DerozuStatsData.h"
#include "Models/NarrativeProgressData.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<DerozuSettingsData> getDerozuSettings(APIClient& client);
// Returns the settings the backend stored.
boost::asio::awaitable<DerozuSettingsData> updateDerozuSettings(APIClient& client, DerozuSettingsData settings);
boost::asio::awaitable<DerozuStatsData> getDerozuStats(APIClient& client);
// The commands return the answer's message.
boost::asio::awaitable<std::optional<std::string>> runDerozuCardingNow(APIClient& client);
boost::asio::awaitable<std::optional<std::string>> runDerozuNarrativeNow(APIClient& client);
boost::asio::awaitable<std::optional<std::string>> retryFailedDerozuNarratives(APIClient& client);
boost::asio::awaitable<std::optional<std::string>> cancelDerozuNarrative(APIClient& client);
boost::asio::awaitable<NarrativeProgressData> getNarrativeProgress(APIClient& client);

} // namespace nuvlo
