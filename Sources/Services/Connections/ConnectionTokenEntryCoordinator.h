// The backend's pending requests for a tool server's token, kept until the user submits one or
// cancels, or the backend withdraws the request. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Services/EventSocket/ConnectionSecretRequest.h"

namespace nuvlo {

class ConnectionTokenEntryCoordinator {
public:
    // Sends one reply text to the backend.
    using Send = std::function<void(std::string)>;

    struct Entry {
        ConnectionSecretRequest request;
        Send send;
        bool isWorking = false;
        std::optional<std::string> lastFailureMessage;
    };

    static ConnectionTokenEntryCoordinator& shared();

    // Keeps the request under its id; a request whose id is already pending changes nothing.
    void remember(ConnectionSecretRequest request, Send send);

    // By request id.
    std::map<std::string, Entry> entries;
};

} // namespace nuvlo
