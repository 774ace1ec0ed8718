// The launch fills the general-settings and appearance caches before the backend may be up, and
// a failed read leaves the built-in defaults there for the whole run. Once the backend answers,
// a cache that still holds those defaults (nothing has written it since) is read once more.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

// Each reads its resource when its cache holds exactly the failure defaults, and stores and
// applies the answer unless another writer replaced the defaults meanwhile. Failures are quiet.
boost::asio::awaitable<void> rereadGeneralSettingsIfStillDefault(APIClient& api);
boost::asio::awaitable<void> rereadAppearanceSettingsIfStillDefault(APIClient& api);

} // namespace nuvlo
