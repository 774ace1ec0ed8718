// Reading and changing the backend's general settings (onboarding, date style). Both send at once,
// without waiting for the backend, and never fail: a failure is logged and gives no value.
#pragma once

#include <optional>

#include <boost/asio/awaitable.hpp>

#include "Models/GeneralSettings.h"
#include "Models/GeneralSettingsUpdate.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<std::optional<GeneralSettings>> getGeneralSettings(APIClient& client);
boost::asio::awaitable<std::optional<GeneralSettings>> updateGeneralSettings(APIClient& client,
                                                                             GeneralSettingsUpdate settingsUpdate);

} // namespace nuvlo
