#include "Settings/Transcription/TranscriptionApiModelsSettingsPane.h"

#include <algorithm>

#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Transcription/ReactTranscriptionAPIModelsWebView.h"
#include "Support/EnteredKey.h"
#include "Settings/Transcription/TranscriptionAPIModelsViewModel.h"

namespace nuvlo {

namespace {

// The one cloud provider of the pane.
constexpr const char* transcriptionApiProvider = "openai";

} // namespace

TranscriptionApiModelsSettingsPane::TranscriptionApiModelsSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , transcriptionApiModelsViewModel(std::make_shared<TranscriptionAPIModelsViewModel>(client_))
{
}

void TranscriptionApiModelsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    transcriptionApiModelsWebView = SettingsPaneBridge::make<ReactTranscriptionAPIModelsWebView>(webView);
    wireTranscriptionApiModelsSettingsWebView(transcriptionApiModelsWebView);
}

void TranscriptionApiModelsSettingsPane::detach()
{
    detachBridge(transcriptionApiModelsWebView);
}

void TranscriptionApiModelsSettingsPane::wireTranscriptionApiModelsSettingsWebView(
    const std::shared_ptr<ReactTranscriptionAPIModelsWebView>& bridge)
{
    using Self = TranscriptionApiModelsSettingsPane;
    bridge->onReady = weakly([](Self& self) {
        self.startTask("transcription API models load", self.loadTranscriptionApiModelsAndSendInit());
    });
    bridge->onRequestToggleMaster = weakly([](Self& self, const std::string& requestId, bool enabled) {
        self.startTask("transcription API master switch", self.handleTranscriptionApiModelsToggleMaster(requestId, enabled));
    });
    bridge->onRequestToggleProvider = weakly([](Self& self, const std::string& requestId, bool enabled) {
        self.startTask("transcription API provider switch", self.handleTranscriptionApiModelsToggleProvider(requestId, enabled));
    });
    bridge->onRequestToggleModel = weakly([](Self& self, const std::string& requestId, const std::string& modelId, bool enabled) {
        self.startTask("transcription API model switch", self.handleTranscriptionApiModelsToggleModel(requestId, modelId, enabled));
    });
    bridge->onRequestSaveApiKey = weakly([](Self& self, const std::string& requestId, const std::string& key) {
        self.handleTranscriptionApiModelsSaveApiKey(requestId, key);
    });
}

boost::asio::awaitable<void> TranscriptionApiModelsSettingsPane::loadTranscriptionApiModelsAndSendInit()
{
    const auto generation = ++transcriptionApiModelsLoadGeneration;
    const auto viewModel = transcriptionApiModelsViewModel;
    co_await viewModel->loadModels();
    if (generation != transcriptionApiModelsLoadGeneration || !transcriptionApiModelsWebView)
        co_return;
    if (const auto& error = viewModel->state().error)
        transcriptionApiModelsWebView->sendLoadError(*error);
    else
        transcriptionApiModelsWebView->sendInit(*viewModel);
}

boost::asio::awaitable<void> TranscriptionApiModelsSettingsPane::handleTranscriptionApiModelsToggleMaster(std::string requestId,
                                                                                                          bool enabled)
{
    const auto viewModel = transcriptionApiModelsViewModel;
    co_await viewModel->toggleMaster(enabled);
    answerTranscriptionApiModelsRequest(requestId, viewModel->state().useApiTranscriptionModels == enabled,
                                        "Failed to update API transcription models.");
}

boost::asio::awaitable<void> TranscriptionApiModelsSettingsPane::handleTranscriptionApiModelsToggleProvider(std::string requestId,
                                                                                                            bool enabled)
{
    const auto viewModel = transcriptionApiModelsViewModel;
    viewModel->setOpenaiTranscriptionEnabled(enabled);
    const std::string provider = transcriptionApiProvider;
    co_await viewModel->toggleProvider(provider, enabled);
    answerTranscriptionApiModelsRequest(requestId, viewModel->state().openaiTranscriptionEnabled == enabled,
                                        "Failed to update the OpenAI transcription provider.");
}

boost::asio::awaitable<void> TranscriptionApiModelsSettingsPane::handleTranscriptionApiModelsToggleModel(std::string requestId,
                                                                                                   std::string modelId, bool enabled)
{
    const auto viewModel = transcriptionApiModelsViewModel;
    const std::string provider = transcriptionApiProvider;
    co_await viewModel->toggleModel(provider, modelId, enabled);
    const auto& models = viewModel->state().models;
    const bool listed = std::ranges::find(models, modelId, &TranscriptionAPIModelInfo::id) != models.end();
    answerTranscriptionApiModelsRequest(requestId, listed == enabled, "Failed to update the model.");
}

void TranscriptionApiModelsSettingsPane::answerTranscriptionApiModelsRequest(const std::string& requestId, bool succeeded,
                                                                             const char* defaultError)
{
    const auto& bridge = transcriptionApiModelsWebView;
    if (!bridge)
        return;
    bridge->sendSnapshot(*transcriptionApiModelsViewModel);
    // The error is not cleared by a switch that worked: an earlier failure's text may be the one told.
    if (succeeded)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", transcriptionApiModelsViewModel->state().error.value_or(defaultError));
}

void TranscriptionApiModelsSettingsPane::handleTranscriptionApiModelsSaveApiKey(const std::string& requestId, const std::string& key)
{
    auto entered = enteredKey(key);
    if (!entered || entered->empty()) {
        if (transcriptionApiModelsWebView)
            transcriptionApiModelsWebView->sendIntentResult(requestId, "error", "API key cannot be empty.");
        return;
    }
    startTask("transcription API key save", saveTranscriptionApiModelsKey(requestId, std::move(*entered)));
}

boost::asio::awaitable<void> TranscriptionApiModelsSettingsPane::saveTranscriptionApiModelsKey(std::string requestId, std::string key)
{
    const auto viewModel = transcriptionApiModelsViewModel;
    const std::string provider = transcriptionApiProvider;
    viewModel->setTypedKey(provider, std::move(key));
    co_await viewModel->saveApiKey(provider);
    // The typed key does not stay in memory.
    viewModel->setTypedKey(transcriptionApiProvider, "");
    const auto bridge = transcriptionApiModelsWebView;
    if (!bridge)
        co_return;
    bridge->sendSnapshot(*viewModel);
    const auto& results = viewModel->state().keyValidationResults;
    const auto result = results.find(transcriptionApiProvider);
    if (result != results.end() && result->second.isValid)
        bridge->sendIntentResult(requestId, "success", result->second.message);
    else if (result != results.end() && result->second.message)
        bridge->sendIntentResult(requestId, "error", *result->second.message);
    else
        bridge->sendIntentResult(requestId, "error", "Failed to save API key.");
}

} // namespace nuvlo
