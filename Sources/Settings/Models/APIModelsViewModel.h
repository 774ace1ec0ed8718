// The reasoning API-models pane's state: the cloud-model settings and the providers with their
// models, and the manager's loads and changes run for it. It makes no change before a request
// (the pane makes its optimistic changes itself) and sets the opposite of a refused value after
// one. No key is ever kept here. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/Models/APIModelManager.h"
#include "Settings/Models/APIModelSettings.h"
#include "Settings/Models/APIProviderInfo.h"

namespace nuvlo {

class APIClient;

class APIModelsViewModel {
public:
    struct State {
        APIModelSettings apiSettings;
        std::vector<APIProviderInfo> apiProviders;
        bool isLoading = false;
        std::optional<std::string> error;
    };

    explicit APIModelsViewModel(APIClient& client);

    State& state() { return state_; }
    const State& state() const { return state_; }
    const APIModelManager& apiModelManager() const { return manager_; }
    // The first listed provider with `id`, and its first model with `modelId`.
    APIProviderInfo* provider(const std::string& id);
    APIModelInfo* model(const std::string& providerId, const std::string& modelId);

    // Held by the pane from before a change's request until its answer is applied (not over the
    // reload after it): loads read after the changes under way, and again when one begins meanwhile.
    [[nodiscard]] LoadChangeOrder::Change beginChange() { return order_.beginChange(); }
    // A failed load empties the list and resets the settings.
    boost::asio::awaitable<void> loadApiModels();
    boost::asio::awaitable<void> updateApiModelsMasterToggle(bool enabled);
    boost::asio::awaitable<void> updateProviderEnabled(std::string provider, bool enabled);
    boost::asio::awaitable<void> updateProviderApiKeySource(std::string provider, bool useOwnKey);
    boost::asio::awaitable<void> updateModelEnabled(std::string provider, std::string modelId, bool enabled);

private:
    APIModelManager manager_;
    State state_;
    LoadChangeOrder order_;
};

} // namespace nuvlo
