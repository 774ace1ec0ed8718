#include "Services/EventSocket/WebSocketService_ProviderKeys.h"

#include <algorithm>

#include "Platform/JSON/JSONWriter.h"
#include "Services/Auth/CredentialVault.h"
#include "Services/EventSocket/SocketMessage.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

constexpr auto keysLogContext = WebSocketService::logContext;

CredentialVault& vaultOrShared(CredentialVault* vault) { return vault ? *vault : CredentialVault::shared(); }

void sendJSON(const boost::json::object& reply, const WebSocketService_ProviderKeys::Send& send)
{
    std::string text;
    try {
        text = json::write(reply);
    } catch (const std::exception&) {
        return;
    }
    send(std::move(text));
}

// Saves the changed contents; false, with the keys as they were, when encoding or writing fails.
bool saved(CredentialVault& vault, CredentialVault::Contents contents)
{
    try {
        vault.save(std::move(contents));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void WebSocketService_ProviderKeys::handleKeysRequest(const boost::json::object& message, CredentialVault* vault,
                                                      const Send& send)
{
    auto& log = DevLogger::shared();
    const auto correlationId = SocketMessage::string(message, "correlation_id");
    if (!correlationId) {
        log.error("🔑 provider_keys_request missing correlation_id", keysLogContext);
        return;
    }
    auto& answered = answeredSnapshotIds_;
    if (std::find(answered.begin(), answered.end(), *correlationId) != answered.end()) {
        log.info("🔑 Ignoring a repeated provider_keys_request", keysLogContext);
        return;
    }
    if (answered.size() >= rememberedSnapshotIds)
        answered.pop_front();
    answered.push_back(*correlationId);

    boost::json::object reply{{"type", "provider_keys_snapshot"}, {"correlation_id", *correlationId}};
    if (const auto contents = vaultOrShared(vault).load()) {
        boost::json::object keys;
        for (const auto& [name, key] : contents->providerKeys)
            keys[name] = key;
        reply["status"] = "ok";
        reply["keys"] = std::move(keys);
        log.info("🔑 Sending " + std::to_string(contents->providerKeys.size()) + " provider key(s) to the backend",
                 keysLogContext);
    } else {
        reply["status"] = "unavailable";
        reply["keys"] = boost::json::object();
        log.error("🔑 The Keychain vault could not be read; reporting provider keys unavailable", keysLogContext);
    }
    sendJSON(reply, send);
}

void WebSocketService_ProviderKeys::handleKeyStore(const boost::json::object& message, CredentialVault* vault,
                                                   const Send& send)
{
    auto& log = DevLogger::shared();
    const auto correlationId = SocketMessage::string(message, "correlation_id");
    if (!correlationId) {
        log.error("🔑 provider_key_store missing correlation_id", keysLogContext);
        return;
    }
    const auto name = SocketMessage::nonEmptyString(message, "name");
    const auto value = SocketMessage::nonEmptyString(message, "value");
    if (!name || !value)
        return sendResult(*correlationId, false, "bad_request", send);
    auto& target = vaultOrShared(vault);
    auto contents = target.load();
    if (!contents)
        return sendResult(*correlationId, false, "vault_unreadable", send);
    contents->providerKeys[*name] = *value;
    if (!saved(target, std::move(*contents))) {
        log.error("🔑 Could not store provider key " + *name, keysLogContext);
        return sendResult(*correlationId, false, "write_failed", send);
    }
    log.info("🔑 Stored provider key " + *name, keysLogContext);
    sendResult(*correlationId, true, std::nullopt, send);
}

void WebSocketService_ProviderKeys::handleKeyDelete(const boost::json::object& message, CredentialVault* vault,
                                                    const Send& send)
{
    auto& log = DevLogger::shared();
    const auto correlationId = SocketMessage::string(message, "correlation_id");
    if (!correlationId) {
        log.error("🔑 provider_key_delete missing correlation_id", keysLogContext);
        return;
    }
    const auto name = SocketMessage::nonEmptyString(message, "name");
    if (!name)
        return sendResult(*correlationId, false, "bad_request", send);
    auto& target = vaultOrShared(vault);
    auto contents = target.load();
    if (!contents)
        return sendResult(*correlationId, false, "vault_unreadable", send);
    if (contents->providerKeys.erase(*name) == 0)
        return sendResult(*correlationId, true, std::nullopt, send);
    if (!saved(target, std::move(*contents))) {
        log.error("🔑 Could not remove provider key " + *name, keysLogContext);
        return sendResult(*correlationId, false, "write_failed", send);
    }
    log.info("🔑 Removed provider key " + *name, keysLogContext);
    sendResult(*correlationId, true, std::nullopt, send);
}

void WebSocketService_ProviderKeys::sendResult(const std::string& correlationId, bool ok,
                                               std::optional<std::string_view> error, const Send& send)
{
    boost::json::object reply{{"type", "provider_key_result"}, {"correlation_id", correlationId}, {"ok", ok}};
    if (error)
        reply["error"] = *error;
    sendJSON(reply, send);
}

} // namespace nuvlo
