// What the backend remembers of the setup assistant: whether a started setup was left pending and
// whether the user asked not to be reminded of it. Each reader makes its own and loads it. Main
// thread only.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

struct SetupAssistantPendingStateModel {
    bool pendingSetupAssistant = false;
    bool reminderDismissed = false;

    // GET "/setup-assistant/state" with a 4 s time-out. Never fails: on any failure the flags keep
    // their values.
    boost::asio::awaitable<void> loadFromBackend(APIClient& client);
    // POST "/setup-assistant/state/dismiss-reminder" with "{}" and a 4 s time-out; once the backend
    // accepts it, the reminder counts as dismissed. Never fails: otherwise nothing changes.
    boost::asio::awaitable<void> dismissReminder(APIClient& client);
};

} // namespace nuvlo
