// What the backend remembers of the setup assistant: whether a started setup was left pending,
// whether the user asked not to be reminded of it and whether setup was completed, with the state
// of the last load. Each reader makes its own and loads it. Main thread only.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Observable.h"

namespace nuvlo {

class APIClient;

struct SetupAssistantPendingStateModel {
    static constexpr const char* requestFailedText = "Setup-assistant state request failed.";
    static constexpr const char* invalidURLText = "Invalid setup-assistant state URL.";

    runtime::Observable<bool> pendingSetupAssistant{false};
    runtime::Observable<bool> reminderDismissed{false};
    runtime::Observable<bool> setupCompleted{false};
    runtime::Observable<bool> isLoading{false};
    // The last load's failure; none after a load that succeeded.
    runtime::Observable<std::optional<std::string>> lastLoadError;

    // GET "/setup-assistant/state" with a 4 s time-out. Never fails: a failure is told in
    // `lastLoadError`, and the flags keep their values.
    boost::asio::awaitable<void> loadFromBackend(APIClient& client);
    // POST "/setup-assistant/state/dismiss-reminder" with "{}" and a 4 s time-out; once the backend
    // accepts it, the reminder counts as dismissed. Never fails: otherwise nothing changes.
    boost::asio::awaitable<void> dismissReminder(APIClient& client);
};

} // namespace nuvlo
