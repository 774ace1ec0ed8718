#include "Settings/Models/APIModelsViewModel.h"

#include <algorithm>

namespace nuvlo {

APIModelsViewModel::APIModelsViewModel(APIClient& client)
    : manager_(client)
{
}

APIProviderInfo* APIModelsViewModel::provider(const std::string& id)
{
    auto& providers = state_.apiProviders;
    const auto found = std::find_if(providers.begin(), providers.end(), [&](const auto& provider) { return provider.id == id; });
    return found == providers.end() ? nullptr : &*found;
}

APIModelInfo* APIModelsViewModel::model(const std::string& providerId, const std::string& modelId)
{
    auto* listed = provider(providerId);
    if (!listed)
        return nullptr;
    auto& models = listed->models;
    const auto found = std::find_if(models.begin(), models.end(), [&](const auto& model) { return model.id == modelId; });
    return found == models.end() ? nullptr : &*found;
}

boost::asio::awaitable<void> APIModelsViewModel::loadApiModels()
{
    state_.isLoading = true;
    state_.error.reset();
    std::function<boost::asio::awaitable<APIModelManager::LoadResult>()> read = [this] {
        return manager_.loadApiModels(state_.apiProviders);
    };
    auto loading = order_.load(std::move(read));
    auto result = co_await std::move(loading);
    state_.apiSettings = std::move(result.settings);
    state_.apiProviders = std::move(result.providers);
    state_.error = std::move(result.error);
    state_.isLoading = false;
}

boost::asio::awaitable<void> APIModelsViewModel::updateApiModelsMasterToggle(bool enabled)
{
    auto error = co_await manager_.updateApiModelsMasterToggle(enabled);
    if (!error)
        co_return;
    state_.error = std::move(error);
    state_.apiSettings.useApiModels = !enabled;
}

boost::asio::awaitable<void> APIModelsViewModel::updateProviderEnabled(std::string provider, bool enabled)
{
    auto current = state_.apiProviders;
    auto error = co_await manager_.updateProviderEnabled(provider, enabled, std::move(current));
    if (!error)
        co_return;
    state_.error = std::move(error);
    if (auto* listed = this->provider(provider))
        listed->isEnabled = !enabled;
}

boost::asio::awaitable<void> APIModelsViewModel::updateProviderApiKeySource(std::string provider, bool useOwnKey)
{
    auto current = state_.apiProviders;
    auto error = co_await manager_.updateProviderApiKeySource(provider, useOwnKey, std::move(current));
    if (!error)
        co_return;
    state_.error = std::move(error);
    if (auto* listed = this->provider(provider))
        listed->localUsingOwnApiKey = !useOwnKey;
}

boost::asio::awaitable<void> APIModelsViewModel::updateModelEnabled(std::string provider, std::string modelId, bool enabled)
{
    auto current = state_.apiProviders;
    auto result = co_await manager_.updateModelEnabled(provider, modelId, enabled, std::move(current));
    if (result.error)
        state_.error = std::move(result.error);
    if (!result.shouldRevert)
        co_return;
    if (auto* listed = model(provider, modelId))
        listed->isEnabled = !enabled;
}

} // namespace nuvlo
