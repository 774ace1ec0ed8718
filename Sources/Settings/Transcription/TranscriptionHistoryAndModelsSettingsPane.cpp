#include "Settings/Transcription/TranscriptionHistoryAndModelsSettingsPane.h"

#include <algorithm>

#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Transcription/ReactTranscriptionAPIModelsWebView.h"
#include "Settings/Transcription/ReactTranscriptionHistoryWebView.h"
#include "Settings/Transcription/TranscriptionAPIModelsViewModel.h"
#include "Settings/Transcription/TranscriptionHistoryViewModel.h"
#include "Support/WebView/PageChangeDebounce.h"

namespace nuvlo {

namespace {

constexpr runtime::Duration transcriptionHistorySnapshotDebounce = std::chrono::milliseconds(150);
// The one cloud provider of the pane.
constexpr const char* transcriptionApiProvider = "openai";

} // namespace

TranscriptionHistoryAndModelsSettingsPane::TranscriptionHistoryAndModelsSettingsPane(SettingsPaneHost& host, std::shared_ptr<WebSocketService> eventSocket)
    : SettingsPaneOf(host)
    , transcriptionApiModelsViewModel(std::make_shared<TranscriptionAPIModelsViewModel>(client_))
    , transcriptionHistoryViewModel(TranscriptionHistoryViewModel::make(client_, std::move(eventSocket)))
{
}

void TranscriptionHistoryAndModelsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    transcriptionApiModelsWebView = SettingsPaneBridge::make<ReactTranscriptionAPIModelsWebView>(webView);
    transcriptionHistoryWebView = SettingsPaneBridge::make<ReactTranscriptionHistoryWebView>(webView);
    wireTranscriptionApiModelsSettingsWebView(transcriptionApiModelsWebView);
    wireTranscriptionHistoryWebView(transcriptionHistoryWebView);
}

void TranscriptionHistoryAndModelsSettingsPane::detach()
{
    detachBridge(transcriptionApiModelsWebView);
    detachBridge(transcriptionHistoryWebView);
    transcriptionHistoryObserverCancellable.cancel();
}

void TranscriptionHistoryAndModelsSettingsPane::wireTranscriptionApiModelsSettingsWebView(const std::shared_ptr<ReactTranscriptionAPIModelsWebView>& bridge)
{
    bridge->onReady = weakly([](TranscriptionHistoryAndModelsSettingsPane& self) {
        self.startTask("transcription API models load", self.loadTranscriptionApiModelsAndSendInit());
    });
    bridge->onRequestToggleMaster = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId, bool enabled) {
        self.startTask("transcription API master switch", self.handleTranscriptionApiModelsToggleMaster(requestId, enabled));
    });
    bridge->onRequestToggleProvider = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId, bool enabled) {
        self.startTask("transcription API provider switch", self.handleTranscriptionApiModelsToggleProvider(requestId, enabled));
    });
    bridge->onRequestToggleModel = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId,
                                             const std::string& modelId, bool enabled) {
        self.startTask("transcription API model switch", self.handleTranscriptionApiModelsToggleModel(requestId, modelId, enabled));
    });
    bridge->onRequestSaveApiKey = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId, const std::string& key) {
        self.handleTranscriptionApiModelsSaveApiKey(requestId, key);
    });
}

void TranscriptionHistoryAndModelsSettingsPane::wireTranscriptionHistoryWebView(const std::shared_ptr<ReactTranscriptionHistoryWebView>& bridge)
{
    using Action = TranscriptionHistoryRowAction;
    bridge->onReady = weakly([](TranscriptionHistoryAndModelsSettingsPane& self) {
        self.startTask("transcription history load", self.loadTranscriptionHistoryAndSendInit());
    });
    bridge->onRequestSetTimeFrame = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId,
                                              const std::string& timeFrameId) {
        self.startTask("transcription history time frame", self.performTranscriptionHistoryTimeFrameChange(requestId, timeFrameId));
    });
    bridge->onRequestSetSearchText = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId, const std::string& text) {
        self.performTranscriptionHistorySearch(requestId, text);
    });
    bridge->onRequestPlayAudio = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId, const std::string& id) {
        self.startTask("transcription history play", self.performTranscriptionHistoryRowAction(requestId, id, Action::play, std::nullopt));
    });
    bridge->onRequestStopAudio = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId) {
        self.stopTranscriptionHistoryAudio(requestId);
    });
    bridge->onRequestSeekAudio = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& id, double seconds) {
        auto& viewModel = *self.transcriptionHistoryViewModel;
        if (viewModel.state().currentlyPlayingID == id)
            viewModel.seekAudio(seconds);
    });
    bridge->onRequestRetranscribe = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId, const std::string& id,
                                              const std::optional<std::string>& modelId) {
        self.startTask("transcription history retranscribe",
                       self.performTranscriptionHistoryRowAction(requestId, id, Action::retranscribe, modelId));
    });
    bridge->onRequestDeleteTranscription = weakly([](TranscriptionHistoryAndModelsSettingsPane& self, const std::string& requestId,
                                                     const std::string& id) {
        self.startTask("transcription history delete", self.performTranscriptionHistoryRowAction(requestId, id, Action::remove, std::nullopt));
    });
    bridge->onMalformedIntent = [](const std::string&) {};
    transcriptionHistoryViewModel->onPlaybackProgress = weakly([](TranscriptionHistoryAndModelsSettingsPane& self,
                                                                   const TranscriptionHistoryViewModel::PlaybackProgress& progress) {
        if (self.transcriptionHistoryWebView)
            self.transcriptionHistoryWebView->sendPlaybackProgress(progress);
    });
    observeTranscriptionHistoryChanges();
}

void TranscriptionHistoryAndModelsSettingsPane::observeTranscriptionHistoryChanges()
{
    auto debounce = std::make_shared<PageChangeDebounce>(transcriptionHistorySnapshotDebounce,
                                                         weakly([](TranscriptionHistoryAndModelsSettingsPane& self) {
                                                             if (self.transcriptionHistoryWebView)
                                                                 self.transcriptionHistoryWebView->sendSnapshot(
                                                                     *self.transcriptionHistoryViewModel);
                                                         }));
    transcriptionHistoryObserverCancellable =
        transcriptionHistoryViewModel->objectWillChange.subscribe([debounce] { debounce->signal(); });
}

boost::asio::awaitable<void> TranscriptionHistoryAndModelsSettingsPane::loadTranscriptionHistoryAndSendInit()
{
    const auto generation = ++transcriptionHistoryLoadGeneration;
    const auto viewModel = transcriptionHistoryViewModel;
    const auto days = TranscriptionHistoryViewModel::days(viewModel->state().selectedTimeFrame);
    co_await viewModel->loadTranscriptions(days, TranscriptionHistoryViewModel::listLimit);
    // A failed load still sends init, with its text as the error.
    if (generation == transcriptionHistoryLoadGeneration && transcriptionHistoryWebView)
        transcriptionHistoryWebView->sendInit(*viewModel);
}

boost::asio::awaitable<void> TranscriptionHistoryAndModelsSettingsPane::performTranscriptionHistoryTimeFrameChange(std::string requestId,
                                                                                                      std::string timeFrameId)
{
    const auto bridge = transcriptionHistoryWebView;
    if (!bridge)
        co_return;
    const auto frame = ReactTranscriptionHistoryWebView::timeFrame(timeFrameId);
    if (!frame) {
        bridge->sendIntentResult(requestId, "error", "Unrecognized time frame.");
        co_return;
    }
    const auto viewModel = transcriptionHistoryViewModel;
    viewModel->setSelectedTimeFrame(*frame);
    const auto days = TranscriptionHistoryViewModel::days(*frame);
    co_await viewModel->loadTranscriptions(days, TranscriptionHistoryViewModel::listLimit);
    // A failed load is in the snapshot's error; the request itself succeeded.
    bridge->sendSnapshot(*viewModel);
    bridge->sendIntentResult(requestId, "success");
}

void TranscriptionHistoryAndModelsSettingsPane::performTranscriptionHistorySearch(const std::string& requestId, const std::string& text)
{
    if (!transcriptionHistoryWebView)
        return;
    transcriptionHistoryViewModel->setSearchText(text);
    transcriptionHistoryViewModel->performSearch();
    // The list follows in debounced snapshots.
    transcriptionHistoryWebView->sendIntentResult(requestId, "success");
}

void TranscriptionHistoryAndModelsSettingsPane::stopTranscriptionHistoryAudio(const std::string& requestId)
{
    if (!transcriptionHistoryWebView)
        return;
    transcriptionHistoryViewModel->stopAudio();
    transcriptionHistoryWebView->sendSnapshot(*transcriptionHistoryViewModel);
    transcriptionHistoryWebView->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> TranscriptionHistoryAndModelsSettingsPane::performTranscriptionHistoryRowAction(
    std::string requestId, std::string transcriptionId, TranscriptionHistoryRowAction action, std::optional<std::string> modelId)
{
    const auto bridge = transcriptionHistoryWebView;
    if (!bridge)
        co_return;
    const auto viewModel = transcriptionHistoryViewModel;
    const auto& rows = viewModel->state().transcriptions;
    const auto found = std::ranges::find(rows, transcriptionId, &TranscriptionRecord::id);
    if (found == rows.end()) {
        bridge->sendIntentResult(requestId, "error", "This transcription is no longer available.");
        co_return;
    }
    TranscriptionRecord record = *found;
    auto operation = action == TranscriptionHistoryRowAction::play       ? viewModel->playAudio(std::move(record))
                     : action == TranscriptionHistoryRowAction::retranscribe ? viewModel->retranscribe(std::move(record), std::move(modelId))
                                                                              : viewModel->deleteTranscription(std::move(record));
    const bool succeeded = co_await std::move(operation);
    bridge->sendSnapshot(*viewModel);
    if (succeeded)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", viewModel->state().error.value_or("The action failed."));
}

boost::asio::awaitable<void> TranscriptionHistoryAndModelsSettingsPane::loadTranscriptionApiModelsAndSendInit()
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

boost::asio::awaitable<void> TranscriptionHistoryAndModelsSettingsPane::handleTranscriptionApiModelsToggleMaster(std::string requestId, bool enabled)
{
    const auto viewModel = transcriptionApiModelsViewModel;
    co_await viewModel->toggleMaster(enabled);
    answerTranscriptionApiModelsRequest(requestId, viewModel->state().useApiTranscriptionModels == enabled,
                                        "Failed to update API transcription models.");
}

boost::asio::awaitable<void> TranscriptionHistoryAndModelsSettingsPane::handleTranscriptionApiModelsToggleProvider(std::string requestId, bool enabled)
{
    const auto viewModel = transcriptionApiModelsViewModel;
    viewModel->setOpenaiTranscriptionEnabled(enabled);
    const std::string provider = transcriptionApiProvider;
    co_await viewModel->toggleProvider(provider, enabled);
    answerTranscriptionApiModelsRequest(requestId, viewModel->state().openaiTranscriptionEnabled == enabled,
                                        "Failed to update the OpenAI transcription provider.");
}

boost::asio::awaitable<void> TranscriptionHistoryAndModelsSettingsPane::handleTranscriptionApiModelsToggleModel(std::string requestId,
                                                                                                   std::string modelId, bool enabled)
{
    const auto viewModel = transcriptionApiModelsViewModel;
    const std::string provider = transcriptionApiProvider;
    co_await viewModel->toggleModel(provider, modelId, enabled);
    const auto& models = viewModel->state().models;
    const bool listed = std::ranges::find(models, modelId, &TranscriptionAPIModelInfo::id) != models.end();
    answerTranscriptionApiModelsRequest(requestId, listed == enabled, "Failed to update the model.");
}

void TranscriptionHistoryAndModelsSettingsPane::answerTranscriptionApiModelsRequest(const std::string& requestId, bool succeeded,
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

void TranscriptionHistoryAndModelsSettingsPane::handleTranscriptionApiModelsSaveApiKey(const std::string& requestId, const std::string& key)
{
    if (key.empty()) {
        if (transcriptionApiModelsWebView)
            transcriptionApiModelsWebView->sendIntentResult(requestId, "error", "API key cannot be empty.");
        return;
    }
    startTask("transcription API key save", saveTranscriptionApiModelsKey(requestId, key));
}

boost::asio::awaitable<void> TranscriptionHistoryAndModelsSettingsPane::saveTranscriptionApiModelsKey(std::string requestId, std::string key)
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
