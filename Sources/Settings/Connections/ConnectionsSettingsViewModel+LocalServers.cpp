// Local tool servers: registration with the secret values kept in the token store, later secret
// values, the companion process, preparation and one requirement's install.
#include <exception>
#include <utility>

#include <boost/algorithm/string/case_conv.hpp>

#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/Connections/LocalServersAPI.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/LocalServerCompanionMessages.h"
#include "Settings/Connections/LocalServerSecretError.h"
#include "Settings/Connections/LocalServerSecretKey.h"
#include "Support/UUIDText.h"

namespace nuvlo {

namespace {

std::string localServerFailureText(const std::exception_ptr& failure)
{
    return runtime::describeFailure(failure, "Unknown error");
}

// The value of `name` when one is given and not empty (not trimmed).
const std::string* givenSecretValue(const std::map<std::string, std::string>& values, const std::string& name)
{
    const auto found = values.find(name);
    return found == values.end() || found->second.empty() ? nullptr : &found->second;
}

bool offersRequirement(const MCPConnection& connection, const std::string& name, const std::string& command)
{
    if (!connection.localServer || !connection.localServer->install)
        return false;
    for (const auto& requirement : connection.localServer->install->requirements)
        if (requirement.name == name && requirement.installCommand == command)
            return true;
    return false;
}

} // namespace

boost::asio::awaitable<void> ConnectionsSettingsViewModel::registerLocalServer(LocalServerRegistration registration,
                                                                             std::map<std::string, std::string> secretValues)
{
    const auto change = connectionsOrder_.beginChange();
    publish([](State& state) {
        state.isAddingConnection = true;
        state.errorMessage.reset();
        state.statusMessage.reset();
    });
    // The backend gives the new connection this id, so the secrets stored now are found under it.
    const auto connectionId = boost::algorithm::to_lower_copy(newUUIDText());
    registration.connectionId = connectionId;
    std::vector<std::string> storedKeys;
    std::optional<MCPConnection> added;
    std::exception_ptr failure;
    try {
        for (const auto& name : LocalServerSecretKey::names(registration)) {
            const auto* value = givenSecretValue(secretValues, name);
            if (!value)
                throw LocalServerSecretError::missingValue(name);
            auto key = LocalServerSecretKey::key(connectionId, name);
            tokens_.store(key, *value, std::nullopt, false);
            storedKeys.push_back(std::move(key));
        }
        auto sending = registration;
        added = co_await nuvlo::registerLocalServer(client_, std::move(sending));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        for (const auto& key : storedKeys)
            tokens_.delete_(key);
        publish([&](State& state) {
            state.errorMessage = "Could not add " + registration.friendlyName + ": " + localServerFailureText(failure);
            state.isAddingConnection = false;
        });
        co_return;
    }
    const auto& install = added->localServer ? added->localServer->install : std::nullopt;
    auto status = !install || install->ready
                      ? "Added " + added->friendlyName + " with " + std::to_string(added->tools.size()) + " tools."
                      : "Added " + added->friendlyName + ". It needs setup first: review what it will install and download, then choose Prepare.";
    replaceConnection(std::move(*added));
    publish([&](State& state) {
        state.statusMessage = std::move(status);
        state.isAddingConnection = false;
    });
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::saveLocalServerSecrets(MCPConnection connection,
                                                                                std::map<std::string, std::string> secretValues)
{
    const auto change = connectionsOrder_.beginChange();
    setMessages(std::nullopt, std::nullopt);
    if (!connection.localServer) {
        setError(connection.friendlyName + " is not a program on this Mac.");
        co_return;
    }
    std::vector<std::string> given;
    for (const auto& name : LocalServerSecretKey::names(*connection.localServer))
        if (givenSecretValue(secretValues, name))
            given.push_back(name);
    if (given.empty()) {
        setError("Enter a value for at least one secret.");
        co_return;
    }
    std::exception_ptr failure;
    try {
        for (const auto& name : given)
            tokens_.store(LocalServerSecretKey::key(connection.id, name), secretValues.at(name), std::nullopt, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setError("Could not save the secret values for " + connection.friendlyName + ": " + localServerFailureText(failure));
        co_return;
    }
    if (!connection.localServer->companion) {
        co_await refreshTools(std::move(connection));
        co_return;
    }
    // The background program reads the values when it starts.
    std::optional<MCPConnection> started;
    try {
        auto id = connection.id;
        started = co_await nuvlo::startLocalServerCompanion(client_, std::move(id));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setError("Saved the values, but the background program for " + connection.friendlyName + " could not be started: "
                 + localServerFailureText(failure));
        co_return;
    }
    const auto companionFailure = LocalServerCompanionMessages::failure(*started);
    replaceConnection(std::move(*started));
    if (companionFailure) {
        setError("Saved the values, but the background program did not start. " + *companionFailure);
        co_return;
    }
    co_await refreshTools(std::move(connection));
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::runLocalServerCall(boost::asio::awaitable<MCPConnection> call,
                                                                            LocalServerSuccess success, std::string failurePrefix)
{
    const auto change = connectionsOrder_.beginChange();
    setMessages(std::nullopt, std::nullopt);
    std::exception_ptr failure;
    try {
        auto answered = co_await std::move(call);
        replaceConnection(answered);
        success(*this, answered);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        setError(failurePrefix + ": " + localServerFailureText(failure));
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::startLocalServerCompanion(MCPConnection connection)
{
    auto call = nuvlo::startLocalServerCompanion(client_, connection.id);
    auto running = runLocalServerCall(
        std::move(call),
        [](ConnectionsSettingsViewModel& model, const MCPConnection& answered) {
            // A call that went through can still leave the program stopped.
            if (const auto failure = LocalServerCompanionMessages::failure(answered))
                model.setError(*failure);
            else
                model.setStatus("Started the background program for " + answered.friendlyName + ".");
        },
        "Could not start the background program for " + connection.friendlyName);
    co_await std::move(running);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::stopLocalServerCompanion(MCPConnection connection)
{
    auto call = nuvlo::stopLocalServerCompanion(client_, connection.id);
    auto running = runLocalServerCall(
        std::move(call),
        [](ConnectionsSettingsViewModel& model, const MCPConnection& answered) {
            model.setStatus("Stopped the background program for " + answered.friendlyName + ".");
        },
        "Could not stop the background program for " + connection.friendlyName);
    co_await std::move(running);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::setLocalServerCompanionStartWithNuvlo(MCPConnection connection, bool enabled)
{
    auto call = nuvlo::setLocalServerCompanionStartWithNuvlo(client_, connection.id, enabled);
    auto running = runLocalServerCall(
        std::move(call),
        [enabled](ConnectionsSettingsViewModel& model, const MCPConnection& answered) {
            model.setStatus("The background program for " + answered.friendlyName
                            + (enabled ? " will start whenever Nuvlo starts." : " will start the first time it is used."));
        },
        "Could not change the setting for " + connection.friendlyName);
    co_await std::move(running);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::prepareLocalServer(MCPConnection connection)
{
    auto call = nuvlo::prepareLocalServer(client_, connection.id);
    auto running = runLocalServerCall(
        std::move(call),
        [](ConnectionsSettingsViewModel& model, const MCPConnection& answered) { model.setStatus("Preparing " + answered.friendlyName + "."); },
        "Could not prepare " + connection.friendlyName);
    co_await std::move(running);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::cancelPrepareLocalServer(MCPConnection connection)
{
    auto call = nuvlo::cancelPrepareLocalServer(client_, connection.id);
    auto running = runLocalServerCall(
        std::move(call),
        [](ConnectionsSettingsViewModel& model, const MCPConnection& answered) {
            model.setStatus("Stopped preparing " + answered.friendlyName + ".");
        },
        "Could not stop preparing " + connection.friendlyName);
    co_await std::move(running);
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::installLocalServerRequirement(MCPConnection connection, std::string name,
                                                                                       std::string command)
{
    // The page names the command; only one the backend offered for this row is run.
    if (!offersRequirement(connection, name, command)) {
        setMessages("That requirement cannot be installed from here.", std::nullopt);
        co_return;
    }
    auto call = nuvlo::installLocalServerRequirement(client_, connection.id, name, command);
    auto running = runLocalServerCall(
        std::move(call),
        [name](ConnectionsSettingsViewModel& model, const MCPConnection& answered) {
            model.setStatus("Installing " + name + " for " + answered.friendlyName + ".");
        },
        "Could not install " + name);
    co_await std::move(running);
}

} // namespace nuvlo
