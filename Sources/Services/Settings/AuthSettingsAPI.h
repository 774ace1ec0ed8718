// The account state the backend keeps, and the account's access token handed to it. These send at
// once, without waiting for the backend; a transport failure is thrown unchanged, a refusal as an
// AuthSettingsError. The token is neither kept nor logged.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/AuthSettingsResponse.h"
#include "Models/AuthSettingsUpdate.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<AuthSettingsResponse> getAuthSettings(APIClient& client);
// A refusal whose body is an object of texts with a "detail" is described by that detail.
boost::asio::awaitable<void> updateAuthSettings(APIClient& client, AuthSettingsUpdate update);
boost::asio::awaitable<void> setAuthToken(APIClient& client, std::string accessToken);
boost::asio::awaitable<void> clearAuthToken(APIClient& client);

} // namespace nuvlo
