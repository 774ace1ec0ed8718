// The one place that talks to the backend's cloud-model settings: it loads them into the records
// the settings window shows, tests and saves a provider key and words the outcome for the user,
// and switches the master setting, a provider, its key source or a model. Nothing here throws;
// failures come back as texts. A key passes through the request bodies only. Holds no state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Settings/Models/APIModelSettings.h"
#include "Settings/Models/APIProviderInfo.h"

namespace nuvlo {

class APIClient;

class APIModelManager {
public:
    struct LoadResult {
        APIModelSettings settings;
        std::vector<APIProviderInfo> providers;
        std::optional<std::string> error;
    };
    struct SaveKeyResult {
        // The key was saved.
        bool isValid = false;
        std::optional<std::string> message;
        // Only a failed key-source update after a good save.
        std::optional<std::string> error;
    };
    struct ModelToggleResult {
        std::optional<std::string> error;
        // The caller should undo its local change.
        bool shouldRevert = false;
    };

    explicit APIModelManager(APIClient& client);

    // "anthropic" → "Anthropic": each word's first letter upper case, the others lower case.
    static std::string providerName(const std::string& providerId);

    // Local key-source choices are carried over from `existingProviders`; providers in id order.
    boost::asio::awaitable<LoadResult> loadApiModels(std::vector<APIProviderInfo> existingProviders) const;
    // Tests the key, saves it when the backend accepts it (or has no validation service), and
    // reports; `providerInfo` is the caller's view of the provider after its own changes.
    boost::asio::awaitable<SaveKeyResult> saveApiKey(std::string provider, std::string key,
                                                     std::optional<APIProviderInfo> providerInfo) const;
    // Tells the backend that the provider uses the user's own key.
    boost::asio::awaitable<std::optional<std::string>> updateProviderApiKeySourceWithBackend(std::string provider,
                                                                                             APIProviderInfo providerInfo) const;
    boost::asio::awaitable<std::optional<std::string>> updateApiModelsMasterToggle(bool enabled) const;
    // Sends the provider's backend own-key flag with the switch.
    boost::asio::awaitable<std::optional<std::string>> updateProviderEnabled(std::string provider, bool enabled,
                                                                             std::vector<APIProviderInfo> currentProviders) const;
    // Sends the provider's switch with the key source.
    boost::asio::awaitable<std::optional<std::string>> updateProviderApiKeySource(std::string provider, bool useOwnKey,
                                                                                  std::vector<APIProviderInfo> currentProviders) const;
    // Turning a model on for a provider whose own key is chosen but missing sends nothing.
    boost::asio::awaitable<ModelToggleResult> updateModelEnabled(std::string provider, std::string modelId, bool enabled,
                                                                 std::vector<APIProviderInfo> currentProviders) const;

private:
    // What the test and the save of a key end in when one of them failed.
    boost::asio::awaitable<SaveKeyResult> keyFailureResult(std::exception_ptr failure, std::string provider, std::string key,
                                                           std::optional<APIProviderInfo> providerInfo) const;
    // The key-source update after a save, when the caller chose its own key; its failure text.
    boost::asio::awaitable<std::optional<std::string>> updateKeySourceAfterSave(const std::string& provider,
                                                                                const std::optional<APIProviderInfo>& providerInfo) const;

    APIClient& client_;
};

} // namespace nuvlo
