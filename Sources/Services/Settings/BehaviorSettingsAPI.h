// The backend's behaviour settings, changed one flag at a time.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/BehaviorSettings.h"

namespace nuvlo {

class APIClient;

// PUTs {key: value} to "/settings/behavior"; the settings the backend answers become the client's
// cached behaviour settings and are returned.
boost::asio::awaitable<BehaviorSettings> updateBehaviorFlag(APIClient& client, std::string key, bool value);

} // namespace nuvlo
