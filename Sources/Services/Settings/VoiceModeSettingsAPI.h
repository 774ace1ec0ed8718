// Voice mode's backend resources: its status (pack, switch, a running session) and its switch.
// Failures are the client's errors (a body that does not decode as decodingFailed).
#pragma once

#include <boost/asio/awaitable.hpp>

#include "Models/VoiceModeSettings.h"
#include "Models/VoiceModeStatus.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<VoiceModeStatus> getVoiceModeStatus(APIClient& client);
boost::asio::awaitable<VoiceModeSettings> updateVoiceModeSettings(APIClient& client, bool enabled);

} // namespace nuvlo
