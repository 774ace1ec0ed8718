// The backend's pending requests for a tool server's token, kept until the user submits one that
// works or cancels, or the backend withdraws the request. A submitted token is connected through
// ConnectionTokenConnector; only the outcome, never the token, goes back to the backend. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "Platform/Runtime/SessionGuard.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Connections/ConnectionTokenConnector.h"
#include "Services/EventSocket/ConnectionSecretRequest.h"

namespace nuvlo {

class ConnectionTokenEntryCoordinator {
public:
    // Sends one reply text to the backend.
    using Send = std::function<void(std::string)>;
    // Tells the page how a submit ended.
    using Notify = std::function<void(boost::json::object)>;

    struct Entry {
        ConnectionSecretRequest request;
        Send send;
        bool isWorking = false;
        std::optional<std::string> lastFailureMessage;
        // Its own: an attempt made for it acts only while it is current, so a newer request under
        // the same id is never answered by an attempt made for this one.
        std::shared_ptr<runtime::SessionGuard> life = std::make_shared<runtime::SessionGuard>();
        runtime::SessionTicket ticket = life->begin();
    };

    static constexpr const char* noLongerWaitingMessage = "This connection request is no longer waiting.";

    static ConnectionTokenEntryCoordinator& shared();

    // Connects through `operations`, or the live ones over the client in use when none.
    explicit ConnectionTokenEntryCoordinator(std::optional<ConnectionTokenConnector::Operations> operations = std::nullopt);
    ~ConnectionTokenEntryCoordinator();
    ConnectionTokenEntryCoordinator(const ConnectionTokenEntryCoordinator&) = delete;
    ConnectionTokenEntryCoordinator& operator=(const ConnectionTokenEntryCoordinator&) = delete;

    // Keeps the request under its id; a request whose id is already pending changes nothing.
    void remember(ConnectionSecretRequest request, Send send);
    // Starts a connect attempt for the pending request. A failed attempt keeps the request open
    // for another; a successful one answers the backend. An empty id is ignored.
    void submit(const std::string& requestId, const std::string& friendlyName,
                const std::optional<std::string>& description, const std::optional<std::string>& token, Notify notify);
    // Forgets the request and answers the backend: "failed" with the last attempt's text, else "canceled".
    void cancel(const std::string& requestId);

    // The client the application wired in, whose backend asked for the tokens; the process's when
    // none. A change ends the attempts under way over the client before and forgets its backend's
    // requests. The application's wiring only, on the main thread.
    void useClient(APIClient* client);

    // By request id.
    std::map<std::string, Entry> entries;

private:
    using Handle = std::shared_ptr<ConnectionTokenEntryCoordinator*>;

    static boost::asio::awaitable<void> attempt(Handle self, std::string requestId, runtime::SessionTicket ticket,
                                                ConnectionTokenConnector connector, std::string serverUrl,
                                         std::string friendlyName, std::optional<std::string> description,
                                         std::string token, Notify notify);

    std::optional<ConnectionTokenConnector::Operations> operations_;
    APIClient* client_ = nullptr;
    // Made at the first submit, on the runtime that runs the attempts.
    std::unique_ptr<runtime::TaskScope> tasks_;
    // Cleared when the coordinator goes, so an attempt that ends later finds no owner.
    Handle self_ = std::make_shared<ConnectionTokenEntryCoordinator*>(this);
};

} // namespace nuvlo
