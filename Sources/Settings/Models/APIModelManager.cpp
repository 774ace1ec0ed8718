#include "Settings/Models/APIModelManager.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "Models/APIKeyValidationResponse.h"
#include "Models/APIModelsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/APIModelSettingsAPI.h"

namespace nuvlo {

namespace {

// The providers the window shows, in the order it shows them.
constexpr std::array<const char*, 3> apiModelProviders = {"anthropic", "gemini", "openai"};

std::string apiModelFailure(const std::exception_ptr& failure) { return runtime::describeFailure(failure, "Unknown error"); }

const APIProviderInfo* listedAPIProvider(const std::vector<APIProviderInfo>& providers, const std::string& id)
{
    const auto found = std::find_if(providers.begin(), providers.end(), [&](const auto& provider) { return provider.id == id; });
    return found == providers.end() ? nullptr : &*found;
}

std::vector<ModelCapabilityType> apiModelCapabilities(const std::vector<std::string>& texts)
{
    std::vector<ModelCapabilityType> capabilities;
    for (auto text : texts) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (const auto capability = modelCapabilityType(text))
            capabilities.push_back(*capability);
    }
    return capabilities;
}

std::vector<APIModelInfo> apiProviderModels(const std::string& provider, const APIModelsResponse::APIProviderModels& entry,
                                            const APIModelsResponse::CurrentModelsData& current)
{
    std::vector<std::string> order;
    if (entry.modelOrder && !entry.modelOrder->empty())
        order = *entry.modelOrder;
    else
        for (const auto& [id, details] : entry.models)
            order.push_back(id);
    std::vector<APIModelInfo> models;
    for (const auto& id : order) {
        const auto found = entry.models.find(id);
        if (found == entry.models.end())
            continue;
        const auto& details = found->second;
        models.push_back({.id = id,
                          .name = details.displayName.value_or(details.name.value_or(id)),
                          .description = details.description,
                          .provider = provider,
                          .capabilities = apiModelCapabilities(details.capabilities),
                          .isEnabled = details.enabled,
                          .isDefaultForReasoning = id == current.reasoning,
                          .isDefaultForVision = id == current.vision,
                          .supportsExtendedThinking = details.supportsExtendedThinking.value_or(false)});
    }
    return models;
}

APIModelSettings apiModelSettings(const APIModelsResponse& answer)
{
    APIModelSettings settings;
    settings.useApiModels = answer.settings.useApiModels;
    settings.apiExtendedThinking = answer.settings.apiExtendedThinking;
    const auto& current = answer.settings.currentModels;
    settings.currentModels = {current.reasoning, current.vision, current.language};
    const auto fill = [&](const char* provider, bool& enabled, std::map<std::string, bool>& models) {
        const auto found = answer.apiModels.find(provider);
        if (found == answer.apiModels.end())
            return;
        enabled = found->second.enabled;
        for (const auto& [id, details] : found->second.models)
            models[id] = details.enabled;
    };
    fill("anthropic", settings.anthropicEnabled, settings.anthropicModels);
    fill("openai", settings.openaiEnabled, settings.openaiModels);
    fill("gemini", settings.geminiEnabled, settings.geminiModels);
    return settings;
}

// A refusal as the user should read it.
std::string refusedKeyMessage(const std::string& provider, const std::optional<std::string>& error)
{
    const auto text = error.value_or("Invalid API key format");
    if (text.find("API validation failed") == std::string::npos)
        return text;
    const auto name = APIModelManager::providerName(provider);
    if (text.find("Invalid API key") != std::string::npos)
        return "The API key was rejected by " + name + ". Please check that you've entered it correctly.";
    if (text.find("Insufficient quota") != std::string::npos)
        return "Your " + name + " account has insufficient quota or credits to use this API key.";
    return text;
}

bool isMissingValidationService(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

// The message of a failed test or save that is not a missing validation service.
std::string keyValidationFailureMessage(const std::exception_ptr& failure, const std::string& provider)
{
    const auto description = apiModelFailure(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const json::DecodingError&) {
        return "Error processing API key validation response. Please try again or contact support.";
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::decodingFailed)
            return "Error processing API key validation response. Please try again or contact support.";
    } catch (const net::NetworkError& error) {
        switch (error.kind()) {
        case net::NetworkFailure::unreachable:
            return "No internet connection available. Please check your network and try again.";
        case net::NetworkFailure::refused:
            return "Could not connect to the " + APIModelManager::providerName(provider) + " API server. Please try again later.";
        case net::NetworkFailure::timedOut:
            return "Connection timed out while validating the API key. Please try again.";
        default:
            return "Network error while validating API key: " + description;
        }
    } catch (...) {
    }
    return "Error validating API key: " + description;
}

} // namespace

APIModelManager::APIModelManager(APIClient& client)
    : client_(client)
{
}

std::string APIModelManager::providerName(const std::string& providerId)
{
    std::string name = providerId;
    bool wordStart = true;
    for (auto& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        c = char(wordStart ? std::toupper(byte) : std::tolower(byte));
        wordStart = std::isspace(byte) != 0;
    }
    return name;
}

boost::asio::awaitable<APIModelManager::LoadResult> APIModelManager::loadApiModels(std::vector<APIProviderInfo> existingProviders) const
{
    std::optional<APIModelsResponse> answer;
    std::exception_ptr failure;
    try {
        const auto body = co_await getApiModelSettings(client_);
        answer = json::decodeJSON<APIModelsResponse>(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return LoadResult{{}, {}, "Failed to load API models: " + apiModelFailure(failure)};
    LoadResult result{apiModelSettings(*answer), {}, std::nullopt};
    for (const std::string id : apiModelProviders) {
        const auto found = answer->apiModels.find(id);
        if (found == answer->apiModels.end())
            continue;
        const auto& entry = found->second;
        const bool usingOwnApiKey = entry.usingOwnApiKey.value_or(false);
        const auto* existing = listedAPIProvider(existingProviders, id);
        result.providers.push_back({.id = id,
                                    .name = providerName(id),
                                    .isEnabled = entry.enabled,
                                    .usingOwnApiKey = usingOwnApiKey,
                                    .localUsingOwnApiKey = existing ? existing->localUsingOwnApiKey : usingOwnApiKey,
                                    .hasKey = entry.hasKey.value_or(false),
                                    .models = apiProviderModels(id, entry, answer->settings.currentModels)});
    }
    co_return result;
}

boost::asio::awaitable<APIModelManager::SaveKeyResult> APIModelManager::saveApiKey(std::string provider, std::string key,
                                                                                  std::optional<APIProviderInfo> providerInfo) const
{
    std::optional<APIKeyValidationResponse> verdict;
    std::exception_ptr failure;
    try {
        const auto body = co_await testApiKey(client_, provider, key);
        verdict = json::decodeJSON<APIKeyValidationResponse>(body);
        if (verdict->valid)
            co_await setApiKey(client_, provider, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return co_await keyFailureResult(failure, std::move(provider), std::move(key), std::move(providerInfo));
    if (!verdict->valid)
        co_return SaveKeyResult{false, refusedKeyMessage(provider, verdict->error), std::nullopt};
    if (auto sourceError = co_await updateKeySourceAfterSave(provider, providerInfo))
        co_return SaveKeyResult{true, "API key validated and saved successfully, but failed to update provider settings",
                                std::move(sourceError)};
    const auto method = verdict->isAPIValidated() ? "API validation" : "format validation";
    co_return SaveKeyResult{true, std::string("API key validated (") + method + ") and saved successfully", std::nullopt};
}

boost::asio::awaitable<APIModelManager::SaveKeyResult> APIModelManager::keyFailureResult(std::exception_ptr failure,
                                                                                        std::string provider, std::string key,
                                                                                        std::optional<APIProviderInfo> providerInfo) const
{
    if (!isMissingValidationService(failure))
        co_return SaveKeyResult{false, keyValidationFailureMessage(failure, provider), std::nullopt};
    std::exception_ptr saveFailure;
    try {
        co_await setApiKey(client_, provider, std::move(key));
    } catch (...) {
        saveFailure = std::current_exception();
    }
    if (saveFailure)
        co_return SaveKeyResult{false, "Error saving API key: " + apiModelFailure(saveFailure), std::nullopt};
    if (auto sourceError = co_await updateKeySourceAfterSave(provider, providerInfo))
        co_return SaveKeyResult{true, "API key saved (validation unavailable), but failed to update provider settings",
                                std::move(sourceError)};
    co_return SaveKeyResult{true, "API key saved (validation service unavailable)", std::nullopt};
}

boost::asio::awaitable<std::optional<std::string>> APIModelManager::updateKeySourceAfterSave(
    const std::string& provider, const std::optional<APIProviderInfo>& providerInfo) const
{
    if (!providerInfo || !providerInfo->localUsingOwnApiKey)
        co_return std::nullopt;
    co_return co_await updateProviderApiKeySourceWithBackend(provider, *providerInfo);
}

boost::asio::awaitable<std::optional<std::string>> APIModelManager::updateProviderApiKeySourceWithBackend(std::string provider,
                                                                                                         APIProviderInfo providerInfo) const
{
    try {
        co_await updateApiProviderSettings(client_, std::move(provider), providerInfo.isEnabled, true);
    } catch (...) {
        co_return "Failed to update provider settings: " + apiModelFailure(std::current_exception());
    }
    co_return std::nullopt;
}

boost::asio::awaitable<std::optional<std::string>> APIModelManager::updateApiModelsMasterToggle(bool enabled) const
{
    try {
        co_await toggleApiModels(client_, enabled);
    } catch (...) {
        co_return "Failed to update API models setting: " + apiModelFailure(std::current_exception());
    }
    co_return std::nullopt;
}

boost::asio::awaitable<std::optional<std::string>> APIModelManager::updateProviderEnabled(std::string provider, bool enabled,
                                                                                         std::vector<APIProviderInfo> currentProviders) const
{
    const auto* listed = listedAPIProvider(currentProviders, provider);
    const bool usingOwnApiKey = listed && listed->usingOwnApiKey;
    try {
        co_await updateApiProviderSettings(client_, std::move(provider), enabled, usingOwnApiKey);
    } catch (...) {
        co_return "Note: " + apiModelFailure(std::current_exception());
    }
    co_return std::nullopt;
}

boost::asio::awaitable<std::optional<std::string>> APIModelManager::updateProviderApiKeySource(
    std::string provider, bool useOwnKey, std::vector<APIProviderInfo> currentProviders) const
{
    const auto* listed = listedAPIProvider(currentProviders, provider);
    const bool enabled = listed && listed->isEnabled;
    try {
        co_await updateApiProviderSettings(client_, std::move(provider), enabled, useOwnKey);
    } catch (...) {
        co_return "Note: " + apiModelFailure(std::current_exception());
    }
    co_return std::nullopt;
}

boost::asio::awaitable<APIModelManager::ModelToggleResult> APIModelManager::updateModelEnabled(
    std::string provider, std::string modelId, bool enabled, std::vector<APIProviderInfo> currentProviders) const
{
    const auto* listed = listedAPIProvider(currentProviders, provider);
    if (enabled && listed && listed->localUsingOwnApiKey && !listed->hasKey)
        co_return ModelToggleResult{"You need to set an API key for " + listed->name + " before enabling models", true};
    try {
        co_await updateApiModelSettings(client_, std::move(provider), std::move(modelId), enabled, std::nullopt);
    } catch (...) {
        co_return ModelToggleResult{"Failed to update model: " + apiModelFailure(std::current_exception()), true};
    }
    co_return ModelToggleResult{};
}

} // namespace nuvlo
