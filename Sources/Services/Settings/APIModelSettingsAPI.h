// Cloud ("API") models: the whole settings, the master switch, a provider's and a model's settings,
// and storing or testing a provider key. Each returns the answer's body unparsed and fails with
// APIError::backendNotAvailable at once while the backend is not available. A key is never logged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

boost::asio::awaitable<std::string> getApiModelSettings(APIClient& client);
boost::asio::awaitable<std::string> toggleApiModels(APIClient& client, bool enabled);
boost::asio::awaitable<std::string> updateApiProviderSettings(APIClient& client, std::string provider, bool enabled,
                                                              bool useOwnApiKey);
// `setAsDefaultFor` absent leaves "set_as_default_for" out of the body.
boost::asio::awaitable<std::string> updateApiModelSettings(APIClient& client, std::string provider, std::string modelId,
                                                           bool enabled,
                                                           std::optional<std::vector<std::string>> setAsDefaultFor);
boost::asio::awaitable<std::string> setApiKey(APIClient& client, std::string provider, std::string key);
boost::asio::awaitable<std::string> testApiKey(APIClient& client, std::string provider, std::string key);
// DELETE …/api_keys/<name>, the name one escaped segment.
boost::asio::awaitable<void> deleteApiKey(APIClient& client, std::string keyName);

} // namespace nuvlo
