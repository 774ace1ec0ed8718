#include "Services/Connections/ConnectionTokenEntryCoordinator.h"

#include <utility>

#include "Services/EventSocket/WebSocketService_ConnectionSecret.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

boost::json::object tokenConnectNotice(const std::string& requestId, const char* status,
                                       const std::optional<std::string>& message = std::nullopt)
{
    boost::json::object notice{{"requestId", requestId}, {"status", status}};
    if (message)
        notice["message"] = *message;
    return notice;
}

} // namespace

ConnectionTokenEntryCoordinator& ConnectionTokenEntryCoordinator::shared()
{
    static ConnectionTokenEntryCoordinator coordinator;
    return coordinator;
}

ConnectionTokenEntryCoordinator::ConnectionTokenEntryCoordinator(std::optional<ConnectionTokenConnector::Operations> operations)
    : operations_(std::move(operations))
{
}

ConnectionTokenEntryCoordinator::~ConnectionTokenEntryCoordinator()
{
    *self_ = nullptr;
    if (tasks_)
        tasks_->close();
}

void ConnectionTokenEntryCoordinator::useClient(APIClient* client)
{
    if (client == client_)
        return;
    client_ = client;
    entries.clear();
    if (tasks_)
        std::exchange(tasks_, nullptr)->close();
}

void ConnectionTokenEntryCoordinator::remember(ConnectionSecretRequest request, Send send)
{
    auto id = request.requestId;
    Entry entry{std::move(request), std::move(send), false, std::nullopt};
    entries.try_emplace(std::move(id), std::move(entry));
}

void ConnectionTokenEntryCoordinator::submit(const std::string& requestId, const std::string& friendlyName,
                                             const std::optional<std::string>& description,
                                             const std::optional<std::string>& token, Notify notify)
{
    if (requestId.empty())
        return;
    const auto entry = entries.find(requestId);
    if (entry == entries.end()) {
        notify(tokenConnectNotice(requestId, "failed", noLongerWaitingMessage));
        return;
    }
    entry->second.isWorking = true;
    std::optional<std::string> about;
    if (description && !isBlank(*description))
        about = std::string(trimmingWhiteSpace(*description));
    // Taken at each submit: the wiring may have changed the client since the last.
    auto operations = operations_ ? *operations_ : ConnectionTokenConnector::Operations::live(client_);
    if (!tasks_)
        tasks_ = std::make_unique<runtime::TaskScope>("ConnectionTokenEntryCoordinator");
    tasks_->spawn("token connect", attempt(self_, requestId, entry->second.ticket, ConnectionTokenConnector{std::move(operations)},
                                           entry->second.request.serverUrl,
                                           friendlyName, std::move(about), token.value_or(""), std::move(notify)));
}

boost::asio::awaitable<void> ConnectionTokenEntryCoordinator::attempt(Handle self, std::string requestId, runtime::SessionTicket ticket,
                                                                      ConnectionTokenConnector connector,
                                                                      std::string serverUrl, std::string friendlyName,
                                                                      std::optional<std::string> description,
                                                                      std::string token, Notify notify)
{
    auto name = friendlyName;
    auto connecting = connector.connect(std::move(serverUrl), std::move(name), std::move(description), std::move(token));
    auto outcome = co_await std::move(connecting);
    auto* coordinator = *self;
    if (!coordinator)
        co_return;
    const auto entry = coordinator->entries.find(requestId);
    // Cancelled or withdrawn meanwhile (a newer request may have taken its id): nobody waits for
    // this attempt any more.
    if (entry == coordinator->entries.end() || !ticket.isCurrent())
        co_return;
    if (const auto* failed = std::get_if<ConnectionTokenConnector::Failed>(&outcome)) {
        entry->second.isWorking = false;
        entry->second.lastFailureMessage = failed->message;
        notify(tokenConnectNotice(requestId, "failed", failed->message));
        co_return;
    }
    const auto send = std::move(entry->second.send);
    coordinator->entries.erase(entry);
    if (const auto reply = WebSocketService_ConnectionSecret::resultMessage(requestId, outcome, std::nullopt))
        send(*reply);
    notify(tokenConnectNotice(requestId, "connected"));
}

void ConnectionTokenEntryCoordinator::cancel(const std::string& requestId)
{
    const auto entry = entries.find(requestId);
    if (entry == entries.end())
        return;
    auto ended = std::move(entry->second);
    entries.erase(entry);
    if (const auto reply = WebSocketService_ConnectionSecret::resultMessage(requestId, std::nullopt, ended.lastFailureMessage))
        ended.send(*reply);
}

} // namespace nuvlo
