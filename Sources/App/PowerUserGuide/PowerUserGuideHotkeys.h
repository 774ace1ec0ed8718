// The capabilities guide's hot keys: the four features it shows, from the hot-key service's
// bindings or from the backend's hot-key settings. A feature without a binding is left out.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {

class APIClient;

struct PowerUserGuideHotkeys {
    using Bindings = std::map<std::string, HotkeyBinding>;

    // Keyed like the hot-key service ("assistantSession", …).
    static boost::json::object payload(const Bindings& serviceBindings);
    // Keyed like the backend's settings ("assistant_session", …).
    static boost::json::object settingsPayload(const Bindings& settingsBindings);
    // The backend's stored bindings; none when the read or its decoding fails.
    static boost::asio::awaitable<std::optional<boost::json::object>> fetchPayload(APIClient& client);
};

} // namespace nuvlo
