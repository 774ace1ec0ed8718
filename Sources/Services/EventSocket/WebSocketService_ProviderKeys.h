// The model-provider API keys kept in the keychain vault: the backend asks for the whole set (once
// per correlation id), stores one and removes one. Key values travel only in the replies; the log
// names providers and counts. Each service has one, which remembers the snapshots it answered.
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace nuvlo {

class CredentialVault;

class WebSocketService_ProviderKeys {
public:
    // Takes one reply text; called synchronously, at most once per message.
    using Send = std::function<void(std::string)>;

    static constexpr std::size_t rememberedSnapshotIds = 16;

    // `vault` none means the shared vault.
    void handleKeysRequest(const boost::json::object& message, CredentialVault* vault, const Send& send);
    static void handleKeyStore(const boost::json::object& message, CredentialVault* vault, const Send& send);
    static void handleKeyDelete(const boost::json::object& message, CredentialVault* vault, const Send& send);

private:
    static void sendResult(const std::string& correlationId, bool ok, std::optional<std::string_view> error,
                           const Send& send);
    // The correlation ids of the latest snapshot requests taken up, oldest first.
    std::deque<std::string> answeredSnapshotIds_;
};

} // namespace nuvlo
