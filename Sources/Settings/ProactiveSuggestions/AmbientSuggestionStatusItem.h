// The menu bar's status item as the proactive-suggestion settings reach it: the application
// installs its own at launch (`Installed<AmbientSuggestionStatusItem>`); until then there is no
// status item and nothing to refresh.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class AmbientSuggestionStatusItem {
public:
    virtual ~AmbientSuggestionStatusItem() = default;

    // Re-reads the backend's proactive-suggestion status into the status item's menu and icon,
    // when there is a status item. Never fails.
    virtual boost::asio::awaitable<void> refreshAmbientSuggestionState() { co_return; }
};

} // namespace nuvlo
