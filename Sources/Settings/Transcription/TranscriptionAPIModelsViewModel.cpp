#include "Settings/Transcription/TranscriptionAPIModelsViewModel.h"

#include <exception>

#include "Platform/JSON/Coding.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/APIModelSettingsAPI.h"
#include "Services/Settings/TranscriptionModelSettingsAPI.h"

namespace nuvlo {

namespace {

constexpr const char* apiModelsLoadFailure = "Failed to load transcription API models: ";

std::string apiModelsFailureText(const std::exception_ptr& failure) { return runtime::describeFailure(failure, "Unknown error"); }

// The two switches of the general model settings, under "settings"; keys read snake_case or camelCase.
struct TranscriptionSwitchSettings {
    std::optional<bool> useApiTranscriptionModels;
    std::optional<bool> openaiTranscriptionEnabled;

    static constexpr auto fields()
    {
        using T = TranscriptionSwitchSettings;
        return json::fields(json::optional("useApiTranscriptionModels", &T::useApiTranscriptionModels),
                            json::optional("openaiTranscriptionEnabled", &T::openaiTranscriptionEnabled));
    }
};

struct TranscriptionModelSettingsPartial {
    std::optional<TranscriptionSwitchSettings> settings;

    static constexpr auto fields() { return json::fields(json::optional("settings", &TranscriptionModelSettingsPartial::settings)); }
};

struct ApiKeyTestResponse {
    std::string provider;
    bool valid = false;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = ApiKeyTestResponse;
        return json::fields(json::required("provider", &T::provider), json::required("valid", &T::valid),
                            json::optional("error", &T::error));
    }
};

} // namespace

TranscriptionAPIModelsViewModel::TranscriptionAPIModelsViewModel(APIClient& client)
    : client_(client)
{
}

boost::asio::awaitable<void> TranscriptionAPIModelsViewModel::loadModels()
{
    state_.isLoading = true;
    state_.error.reset();
    const bool listed = co_await loadModelList();
    if (listed)
        co_await applyModelSettings();
    state_.isLoading = false;
}

boost::asio::awaitable<bool> TranscriptionAPIModelsViewModel::loadModelList()
{
    std::optional<TranscriptionAPIModelsResponse> answer;
    std::exception_ptr failure;
    try {
        std::function<boost::asio::awaitable<TranscriptionAPIModelsResponse>()> read = [this] {
            return getApiTranscriptionModels(client_);
        };
        auto loading = order_.load(std::move(read));
        answer = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        state_.error = apiModelsLoadFailure + apiModelsFailureText(failure);
        co_return false;
    }
    state_.useApiTranscriptionModels = answer->apiTranscriptionModelsEnabled;
    state_.models = std::move(answer->models);
    state_.currentModel = std::move(answer->currentModel);
    if (answer->providers)
        if (const auto found = answer->providers->find(openai); found != answer->providers->end()) {
            state_.openaiTranscriptionEnabled = found->second.enabled;
            state_.openaiHasKey = found->second.hasKey;
        }
    co_return true;
}

boost::asio::awaitable<void> TranscriptionAPIModelsViewModel::applyModelSettings()
{
    std::string body;
    std::exception_ptr failure;
    try {
        std::function<boost::asio::awaitable<std::string>()> read = [this] { return client_.get("/settings/models"); };
        auto loading = order_.load(std::move(read));
        body = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // What the list published stays.
        state_.error = apiModelsLoadFailure + apiModelsFailureText(failure);
        co_return;
    }
    std::optional<TranscriptionModelSettingsPartial> partial;
    try {
        partial = json::decodeJSON<TranscriptionModelSettingsPartial>(body, json::KeyDecodingStrategy::convertFromSnakeCase);
    } catch (const std::exception&) {
        // Unreadable settings override nothing.
    }
    if (!partial || !partial->settings)
        co_return;
    if (partial->settings->useApiTranscriptionModels)
        state_.useApiTranscriptionModels = *partial->settings->useApiTranscriptionModels;
    if (partial->settings->openaiTranscriptionEnabled)
        state_.openaiTranscriptionEnabled = *partial->settings->openaiTranscriptionEnabled;
}

boost::asio::awaitable<void> TranscriptionAPIModelsViewModel::toggleMaster(bool enabled)
{
    {
        const auto underWay = order_.beginChange();
        std::optional<TranscriptionAPIToggleResponse> answer;
        std::exception_ptr failure;
        try {
            answer = co_await toggleApiTranscriptionModels(client_, enabled);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            state_.error = "Failed to toggle API transcription: " + apiModelsFailureText(failure);
            state_.useApiTranscriptionModels = !enabled;
            co_return;
        }
        state_.useApiTranscriptionModels = answer->apiTranscriptionModelsEnabled;
        if (const auto found = answer->providersEnabled.find(openai); found != answer->providersEnabled.end())
            state_.openaiTranscriptionEnabled = found->second;
    }
    // Switching off never reloads.
    if (enabled)
        co_await loadModels();
}

boost::asio::awaitable<void> TranscriptionAPIModelsViewModel::toggleProvider(std::string provider, bool enabled)
{
    {
        const auto underWay = order_.beginChange();
        std::exception_ptr failure;
        try {
            co_await updateTranscriptionProvider(client_, provider, enabled);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            state_.error = "Failed to update provider: " + apiModelsFailureText(failure);
            if (provider == openai)
                state_.openaiTranscriptionEnabled = !enabled;
            co_return;
        }
    }
    // Switching off keeps what the caller published before the request.
    if (enabled)
        co_await loadModels();
}

boost::asio::awaitable<void> TranscriptionAPIModelsViewModel::toggleModel(std::string provider, std::string modelId, bool enabled)
{
    {
        const auto underWay = order_.beginChange();
        std::exception_ptr failure;
        try {
            // This pane never makes a model the default.
            co_await updateTranscriptionApiModel(client_, provider, modelId, enabled, false);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            state_.error = "Failed to update model: " + apiModelsFailureText(failure);
            co_return;
        }
    }
    co_await loadModels();
}

boost::asio::awaitable<void> TranscriptionAPIModelsViewModel::saveApiKey(std::string provider)
{
    const auto typed = state_.apiKeys.find(provider);
    if (typed == state_.apiKeys.end() || typed->second.empty())
        co_return;
    std::string key = typed->second;
    state_.validationInProgress[provider] = true;
    auto underWay = std::make_optional(order_.beginChange());
    auto testing = testAndStoreKey(provider, std::move(key));
    auto result = co_await std::move(testing);
    const bool stored = result.isValid;
    state_.keyValidationResults[provider] = std::move(result);
    if (stored)
        state_.openaiTranscriptionEnabled = true;
    underWay.reset();
    if (stored)
        co_await toggleProvider(provider, true);
    state_.validationInProgress[provider] = false;
}

boost::asio::awaitable<TranscriptionAPIModelsViewModel::KeyValidationResult> TranscriptionAPIModelsViewModel::testAndStoreKey(
    std::string provider, std::string key)
{
    std::optional<ApiKeyTestResponse> tested;
    std::exception_ptr failure;
    try {
        const auto answer = co_await testApiKey(client_, provider, key);
        tested = json::decodeJSON<ApiKeyTestResponse>(answer);
        if (tested->valid)
            co_await setApiKey(client_, provider, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return KeyValidationResult{false, "Validation failed: " + apiModelsFailureText(failure)};
    if (!tested->valid)
        co_return KeyValidationResult{false, tested->error.value_or("Invalid API key")};
    co_return KeyValidationResult{true, "API key is valid and saved"};
}

} // namespace nuvlo
