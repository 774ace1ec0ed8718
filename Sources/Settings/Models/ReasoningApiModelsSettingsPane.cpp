#include "Settings/Models/ReasoningApiModelsSettingsPane.h"

#include "Platform/Runtime/FailureDescription.h"
#include "Services/Settings/APIModelSettingsAPI.h"
#include "Settings/Models/APIModelsViewModel.h"
#include "Settings/Models/ReactReasoningAPIModelsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/EnteredKey.h"

namespace nuvlo {

namespace {

constexpr const char* unknownAPIProvider = "Unknown provider.";

// The names a provider's key is stored under; Gemini's key has its older name as well.
std::vector<std::string> apiKeyNames(const std::string& provider)
{
    if (provider == "gemini")
        return {"google", "gemini"};
    return {provider};
}

} // namespace

ReasoningApiModelsSettingsPane::ReasoningApiModelsSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , reasoningApiModelsViewModel(std::make_shared<APIModelsViewModel>(client_))
{
}

void ReasoningApiModelsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    reasoningApiModelsWebView = SettingsPaneBridge::make<ReactReasoningAPIModelsWebView>(webView);
    const auto& bridge = reasoningApiModelsWebView;
    using Self = ReasoningApiModelsSettingsPane;
    using Model = APIModelsViewModel;
    bridge->onReady = weakly([](Self& self) { self.startTask("reasoning API models load", self.loadReasoningApiModelsAndSendInit()); });
    bridge->onRequestToggleMaster = weakly([](Self& self, const std::string& requestId, bool enabled) {
        self.startTask("reasoning API models master",
                       self.runReasoningApiModelsToggle(
                           requestId, [enabled](Model& model) { model.state().apiSettings.useApiModels = enabled; },
                           [enabled](Model& model) { return model.updateApiModelsMasterToggle(enabled); },
                           [enabled](Model& model) { return model.state().apiSettings.useApiModels == enabled; },
                           "Failed to update API models."));
    });
    bridge->onRequestToggleProvider = weakly([](Self& self, const std::string& requestId, const std::string& provider, bool enabled) {
        self.startTask("reasoning API models provider",
                       self.runReasoningApiModelsToggle(
                           requestId,
                           [provider, enabled](Model& model) {
                               if (auto* listed = model.provider(provider))
                                   listed->isEnabled = enabled;
                           },
                           [provider, enabled](Model& model) { return model.updateProviderEnabled(provider, enabled); },
                           [provider, enabled](Model& model) {
                               const auto* listed = model.provider(provider);
                               return listed && listed->isEnabled == enabled;
                           },
                           "Failed to update the provider."));
    });
    bridge->onRequestToggleProviderKeySource =
        weakly([](Self& self, const std::string& requestId, const std::string& provider, bool useOwnKey) {
            self.handleReasoningApiModelsToggleKeySource(requestId, provider, useOwnKey);
        });
    bridge->onRequestToggleModel =
        weakly([](Self& self, const std::string& requestId, const std::string& provider, const std::string& modelId, bool enabled) {
            self.startTask("reasoning API models model",
                           self.runReasoningApiModelsToggle(
                               requestId,
                               [provider, modelId, enabled](Model& model) {
                                   if (auto* listed = model.model(provider, modelId))
                                       listed->isEnabled = enabled;
                               },
                               [provider, modelId, enabled](Model& model) {
                                   return model.updateModelEnabled(provider, modelId, enabled);
                               },
                               [provider, modelId, enabled](Model& model) {
                                   const auto* listed = model.model(provider, modelId);
                                   return listed && listed->isEnabled == enabled;
                               },
                               "Failed to update the model."));
        });
    bridge->onRequestSaveApiKey = weakly([](Self& self, const std::string& requestId, const std::string& provider, const std::string& key) {
        self.handleReasoningApiModelsSaveApiKey(requestId, provider, key);
    });
    bridge->onRequestRemoveApiKey = weakly([](Self& self, const std::string& requestId, const std::string& provider) {
        self.startTask("reasoning API models remove key", self.removeReasoningApiModelsKey(requestId, provider));
    });
}

void ReasoningApiModelsSettingsPane::detach()
{
    detachBridge(reasoningApiModelsWebView);
}

boost::asio::awaitable<void> ReasoningApiModelsSettingsPane::loadReasoningApiModelsAndSendInit()
{
    const auto generation = ++reasoningApiModelsLoadGeneration;
    const auto viewModel = reasoningApiModelsViewModel;
    co_await viewModel->loadApiModels();
    // A newer load answers the page.
    if (generation != reasoningApiModelsLoadGeneration || !reasoningApiModelsWebView)
        co_return;
    if (const auto& error = viewModel->state().error)
        reasoningApiModelsWebView->sendLoadError(error->empty() ? "Failed to load reasoning API models." : *error);
    else
        reasoningApiModelsWebView->sendInit(*viewModel);
}

void ReasoningApiModelsSettingsPane::answerReasoningApiModelsRequest(const std::string& requestId,
                                                                    const std::optional<std::string>& error,
                                                                    const std::optional<std::string>& message) const
{
    if (!reasoningApiModelsWebView)
        return;
    if (error)
        reasoningApiModelsWebView->sendIntentResult(requestId, "error", *error);
    else
        reasoningApiModelsWebView->sendIntentResult(requestId, "success", message);
}

boost::asio::awaitable<void> ReasoningApiModelsSettingsPane::reloadReasoningApiModelsAndSendSnapshot()
{
    const auto viewModel = reasoningApiModelsViewModel;
    co_await viewModel->loadApiModels();
    if (reasoningApiModelsWebView)
        reasoningApiModelsWebView->sendSnapshot(*viewModel);
}

boost::asio::awaitable<void> ReasoningApiModelsSettingsPane::runReasoningApiModelsToggle(std::string requestId, ReasoningApiModelsChange change,
                                                                                       ReasoningApiModelsUpdate update,
                                                                                       ReasoningApiModelsCheck check, std::string fallback)
{
    const auto viewModel = reasoningApiModelsViewModel;
    {
        const auto underWay = viewModel->beginChange();
        viewModel->state().error.reset();
        change(*viewModel);
        auto sending = update(*viewModel);
        co_await std::move(sending);
    }
    const auto updateError = viewModel->state().error;
    co_await reloadReasoningApiModelsAndSendSnapshot();
    if (updateError)
        answerReasoningApiModelsRequest(requestId, updateError);
    else if (!check(*viewModel))
        answerReasoningApiModelsRequest(requestId, viewModel->state().error.value_or(fallback));
    else
        answerReasoningApiModelsRequest(requestId, std::nullopt);
}

void ReasoningApiModelsSettingsPane::handleReasoningApiModelsToggleKeySource(const std::string& requestId, const std::string& provider,
                                                                            bool useOwnKey)
{
    // An own key is chosen only by saving one.
    if (useOwnKey)
        return answerReasoningApiModelsRequest(requestId, "Key source can only be enabled by saving an API key.");
    using Model = APIModelsViewModel;
    startTask("reasoning API models key source",
              runReasoningApiModelsToggle(
                  requestId,
                  [provider](Model& model) {
                      if (auto* listed = model.provider(provider))
                          listed->localUsingOwnApiKey = false;
                  },
                  [provider](Model& model) { return model.updateProviderApiKeySource(provider, false); },
                  [provider](Model& model) {
                      const auto* listed = model.provider(provider);
                      return listed && !listed->localUsingOwnApiKey;
                  },
                  "Failed to update the API key source."));
}

void ReasoningApiModelsSettingsPane::handleReasoningApiModelsSaveApiKey(const std::string& requestId, const std::string& provider,
                                                                       const std::string& key)
{
    // Only a paste's line end comes off: a key of blanks is the backend's to judge.
    auto entered = enteredKey(key);
    if (!entered || entered->empty())
        return answerReasoningApiModelsRequest(requestId, "API key cannot be empty.");
    startTask("reasoning API models save key", saveReasoningApiModelsKey(requestId, provider, std::move(*entered)));
}

boost::asio::awaitable<void> ReasoningApiModelsSettingsPane::saveReasoningApiModelsKey(std::string requestId, std::string provider,
                                                                                     std::string key)
{
    const auto viewModel = reasoningApiModelsViewModel;
    viewModel->state().error.reset();
    auto* listed = viewModel->provider(provider);
    if (!listed) {
        answerReasoningApiModelsRequest(requestId, unknownAPIProvider);
        co_return;
    }
    auto underWay = std::make_optional(viewModel->beginChange());
    // The choice stays whatever the backend says of the key.
    listed->localUsingOwnApiKey = true;
    std::optional<APIProviderInfo> chosen = *listed;
    auto saving = viewModel->apiModelManager().saveApiKey(provider, std::move(key), std::move(chosen));
    const auto result = co_await std::move(saving);
    underWay.reset();
    const auto viewModelError = viewModel->state().error;
    co_await reloadReasoningApiModelsAndSendSnapshot();
    if (!result.isValid || result.error || viewModelError) {
        const auto message = result.error ? result.error : viewModelError ? viewModelError : result.message;
        answerReasoningApiModelsRequest(requestId, message.value_or("Failed to save API key."));
        co_return;
    }
    answerReasoningApiModelsRequest(requestId, std::nullopt, result.message);
}

boost::asio::awaitable<void> ReasoningApiModelsSettingsPane::removeReasoningApiModelsKey(std::string requestId, std::string provider)
{
    const auto viewModel = reasoningApiModelsViewModel;
    viewModel->state().error.reset();
    if (!viewModel->provider(provider)) {
        answerReasoningApiModelsRequest(requestId, unknownAPIProvider);
        co_return;
    }
    std::optional<std::string> removeError;
    {
        const auto underWay = viewModel->beginChange();
        for (const auto& name : apiKeyNames(provider)) {
            try {
                co_await deleteApiKey(client_, name);
            } catch (...) {
                removeError = runtime::describeFailure(std::current_exception(), "Unknown error");
            }
        }
        if (auto* listed = viewModel->provider(provider); listed && !removeError)
            listed->localUsingOwnApiKey = false;
    }
    co_await reloadReasoningApiModelsAndSendSnapshot();
    const auto* reloaded = viewModel->provider(provider);
    if (removeError || (reloaded && reloaded->hasKey))
        answerReasoningApiModelsRequest(requestId, removeError.value_or("The API key could not be removed."));
    else
        answerReasoningApiModelsRequest(requestId, std::nullopt);
}

} // namespace nuvlo
