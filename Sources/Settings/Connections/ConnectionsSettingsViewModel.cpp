#include "Settings/Connections/ConnectionsSettingsViewModel.h"

#include <exception>
#include <functional>
#include <utility>
#include <variant>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/json/object.hpp>

#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/ValueOrNone.h"
#include "Services/APIClient/Connections/ToolConnectionsAPI.h"
#include "Services/Connections/MCPConnectionCompletion.h"

namespace nuvlo {

namespace {

std::string connectionsFailureText(const std::exception_ptr& failure)
{
    return runtime::describeFailure(failure, "Unknown error");
}

} // namespace

std::shared_ptr<ConnectionsSettingsViewModel> ConnectionsSettingsViewModel::make(APIClient& client, MCPTokenStore& tokens)
{
    std::shared_ptr<ConnectionsSettingsViewModel> model(new ConnectionsSettingsViewModel(client, tokens));
    model->observeConnectionCompletions();
    model->tasks_.spawn("connections first load", [](std::weak_ptr<ConnectionsSettingsViewModel> weak) -> boost::asio::awaitable<void> {
        if (const auto self = weak.lock())
            co_await self->initialLoad();
    }(model));
    return model;
}

ConnectionsSettingsViewModel::ConnectionsSettingsViewModel(APIClient& client, MCPTokenStore& tokens)
    : client_(client)
    , tokens_(tokens)
{
}

ConnectionsSettingsViewModel::~ConnectionsSettingsViewModel() { tasks_.close(); }

void ConnectionsSettingsViewModel::observeConnectionCompletions()
{
    if (!platform::hasEnvironment() || !platform::environment().notifications)
        return;
    connectionCompletedObserver_ = platform::environment().notifications->addObserver(
        std::string(mcpConnectionCompletedNotification), [weak = weak_from_this()](const platform::Notification& notification) {
            const auto self = weak.lock();
            if (!self)
                return;
            self->tasks_.spawn("connection completion",
                               [](std::weak_ptr<ConnectionsSettingsViewModel> weak, boost::json::object userInfo)
                                   -> boost::asio::awaitable<void> {
                                   if (const auto self = weak.lock())
                                       co_await self->handleConnectionCompleted(std::move(userInfo));
                               }(weak, notification.userInfo));
        });
}

void ConnectionsSettingsViewModel::setMessages(std::optional<std::string> error, std::optional<std::string> status)
{
    publish([&](State& state) {
        state.errorMessage = std::move(error);
        state.statusMessage = std::move(status);
    });
}

void ConnectionsSettingsViewModel::setError(std::string message)
{
    publish([&](State& state) { state.errorMessage = std::move(message); });
}

void ConnectionsSettingsViewModel::setStatus(std::string message)
{
    publish([&](State& state) { state.statusMessage = std::move(message); });
}

void ConnectionsSettingsViewModel::setAddingConnection(bool adding)
{
    publish([adding](State& state) { state.isAddingConnection = adding; });
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::initialLoad()
{
    using namespace boost::asio::experimental::awaitable_operators;
    // Each part catches its own failure, so none cuts the others short.
    auto starters = loadStarterServers();
    auto connections = loadConnections();
    auto callLog = loadCallLog();
    auto transport = loadGmailTransport();
    co_await (std::move(starters) && std::move(connections) && std::move(callLog) && std::move(transport));
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::loadStarterServers()
{
    try {
        auto servers = co_await listMCPStarterServers(client_);
        publish([&](State& state) { state.starterServers = std::move(servers); });
    } catch (...) {
        // The pane shows no starter servers it could not load, and says nothing.
    }
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::loadConnections()
{
    publish([](State& state) { state.isLoading = true; });
    std::function<boost::asio::awaitable<std::variant<std::vector<MCPConnection>, std::exception_ptr>>()> read = [this] {
        auto reading = listMCPConnections(client_);
        return runtime::valueOrFailure(std::move(reading));
    };
    auto loading = connectionsOrder_.load(std::move(read));
    auto answer = co_await std::move(loading);
    if (auto* connections = std::get_if<std::vector<MCPConnection>>(&answer))
        publish([&](State& state) { state.connections = std::move(*connections); });
    else
        setError("Failed to load connections: " + connectionsFailureText(std::get<std::exception_ptr>(answer)));
    publish([](State& state) { state.isLoading = false; });
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::loadCallLog()
{
    publish([](State& state) { state.isLoadingCallLog = true; });
    try {
        auto fetching = fetchMCPCallLog(client_, std::nullopt, callLogLimit);
        auto entries = co_await std::move(fetching);
        publish([&](State& state) { state.callLogEntries = std::move(entries); });
    } catch (...) {
        // The entries stay; a call log that cannot be read is not reported.
    }
    publish([](State& state) { state.isLoadingCallLog = false; });
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::loadGmailTransport()
{
    std::function<boost::asio::awaitable<std::optional<GmailTransportState>>()> read = [this] {
        auto reading = fetchGmailTransport(client_);
        return runtime::valueOrNone(std::move(reading));
    };
    auto loading = connectionsOrder_.load(std::move(read));
    const auto transport = co_await std::move(loading);
    // None: the mechanism shown stays; nothing is reported.
    if (transport)
        publish([&](State& state) {
            state.gmailTransport = transport->effective;
            state.gmailTransportPinnedByEnvironment = transport->pinnedByEnvironment;
        });
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::setGmailTransport(std::string transport)
{
    const auto change = connectionsOrder_.beginChange();
    setMessages(std::nullopt, std::nullopt);
    if (transport != "direct" && transport != "mcp") {
        setError("Unknown Gmail connection mechanism.");
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto saving = transport;
        const auto saved = co_await updateGmailTransport(client_, std::move(saving));
        publish([&](State& state) {
            state.gmailTransport = saved.effective;
            state.gmailTransportPinnedByEnvironment = saved.pinnedByEnvironment;
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setError("Could not change the Gmail connection mechanism: " + connectionsFailureText(failure));
        co_return;
    }
    if (state_.gmailTransportPinnedByEnvironment) {
        setStatus("Saved, but the NUVLO_GMAIL_TRANSPORT environment variable is set, so it still decides which "
                  "mechanism Gmail uses.");
        co_return;
    }
    for (auto& connection : gmailConnections()) {
        co_await refreshTools(std::move(connection));
        if (state_.errorMessage)
            co_return;
    }
    setStatus(transport == "mcp" ? "Gmail now uses Google's hosted Gmail MCP server." : "Gmail now uses the Gmail API directly.");
}

std::vector<MCPConnection> ConnectionsSettingsViewModel::gmailConnections() const
{
    std::string host = defaultGmailHostedServerHost;
    if (platform::hasEnvironment() && platform::environment().userDefaults)
        if (auto configured = platform::environment().userDefaults->standard()->string(gmailHostedServerHostKey))
            host = std::move(*configured);
    std::vector<MCPConnection> selected;
    if (host.empty())
        return selected;
    for (const auto& connection : state_.connections)
        if (connection.serverUrl.find(host) != std::string::npos)
            selected.push_back(connection);
    return selected;
}

void ConnectionsSettingsViewModel::replaceConnection(MCPConnection connection)
{
    publish([&](State& state) {
        for (auto& row : state.connections)
            if (row.id == connection.id) {
                row = std::move(connection);
                return;
            }
        state.connections.push_back(std::move(connection));
    });
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::refreshTools(MCPConnection connection)
{
    const auto change = connectionsOrder_.beginChange();
    publish([](State& state) { state.errorMessage.reset(); });
    std::exception_ptr failure;
    try {
        auto id = connection.id;
        auto updated = co_await refreshMCPTools(client_, std::move(id));
        auto status = "Refreshed tool catalog: " + std::to_string(updated.tools.size()) + " tools for " + updated.friendlyName + ".";
        replaceConnection(std::move(updated));
        setStatus(std::move(status));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        setError("Could not refresh " + connection.friendlyName + " tools: " + connectionsFailureText(failure));
}

} // namespace nuvlo
