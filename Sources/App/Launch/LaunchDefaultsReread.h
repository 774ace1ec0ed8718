// The launch fills the general-settings and appearance caches before the backend may be up, and
// a failed read leaves the built-in defaults there for the whole run. Once the backend answers,
// a cache nobody has written since it took those defaults is read once more.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "Services/Settings/LockedCache.h"

namespace nuvlo {

class APIClient;

// Each reads its resource while `defaultsWrite` (the write that stored the failure defaults) is
// still its cache's last, and stores and applies the answer unless another write came meanwhile,
// whatever it wrote (the default value too). Failures are quiet.
boost::asio::awaitable<void> rereadGeneralSettingsIfUnwritten(APIClient& api, CacheWrite defaultsWrite);
boost::asio::awaitable<void> rereadAppearanceSettingsIfUnwritten(APIClient& api, CacheWrite defaultsWrite);

} // namespace nuvlo
