#include "Settings/Transcription/TranscriptionHistorySettingsPane.h"

#include <algorithm>

#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Transcription/ReactTranscriptionHistoryWebView.h"
#include "Settings/Transcription/TranscriptionHistoryViewModel.h"
#include "Support/WebView/PageChangeDebounce.h"

namespace nuvlo {

namespace {

constexpr runtime::Duration transcriptionHistorySnapshotDebounce = std::chrono::milliseconds(150);

} // namespace

TranscriptionHistorySettingsPane::TranscriptionHistorySettingsPane(SettingsPaneHost& host,
                                                                   std::shared_ptr<WebSocketService> eventSocket)
    : SettingsPaneOf(host)
    , transcriptionHistoryViewModel(TranscriptionHistoryViewModel::make(client_, std::move(eventSocket)))
{
}

void TranscriptionHistorySettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    transcriptionHistoryWebView = SettingsPaneBridge::make<ReactTranscriptionHistoryWebView>(webView);
    wireTranscriptionHistoryWebView(transcriptionHistoryWebView);
}

void TranscriptionHistorySettingsPane::detach()
{
    detachBridge(transcriptionHistoryWebView);
    transcriptionHistoryObserverCancellable.cancel();
}

void TranscriptionHistorySettingsPane::wireTranscriptionHistoryWebView(const std::shared_ptr<ReactTranscriptionHistoryWebView>& bridge)
{
    using Self = TranscriptionHistorySettingsPane;
    using Action = TranscriptionHistoryRowAction;
    bridge->onReady = weakly([](Self& self) {
        self.startTask("transcription history load", self.loadTranscriptionHistoryAndSendInit());
    });
    bridge->onRequestSetTimeFrame = weakly([](Self& self, const std::string& requestId,
                                              const std::string& timeFrameId) {
        self.startTask("transcription history time frame", self.performTranscriptionHistoryTimeFrameChange(requestId, timeFrameId));
    });
    bridge->onRequestSetSearchText = weakly([](Self& self, const std::string& requestId, const std::string& text) {
        self.performTranscriptionHistorySearch(requestId, text);
    });
    bridge->onRequestPlayAudio = weakly([](Self& self, const std::string& requestId, const std::string& id) {
        self.startTask("transcription history play", self.performTranscriptionHistoryRowAction(requestId, id, Action::play, std::nullopt));
    });
    bridge->onRequestStopAudio = weakly([](Self& self, const std::string& requestId) {
        self.stopTranscriptionHistoryAudio(requestId);
    });
    bridge->onRequestSeekAudio = weakly([](Self& self, const std::string& id, double seconds) {
        auto& viewModel = *self.transcriptionHistoryViewModel;
        if (viewModel.state().currentlyPlayingID == id)
            viewModel.seekAudio(seconds);
    });
    bridge->onRequestRetranscribe = weakly([](Self& self, const std::string& requestId, const std::string& id,
                                              const std::optional<std::string>& modelId) {
        self.startTask("transcription history retranscribe",
                       self.performTranscriptionHistoryRowAction(requestId, id, Action::retranscribe, modelId));
    });
    bridge->onRequestDeleteTranscription = weakly([](Self& self, const std::string& requestId,
                                                     const std::string& id) {
        self.startTask("transcription history delete",
                       self.performTranscriptionHistoryRowAction(requestId, id, Action::remove, std::nullopt));
    });
    bridge->onMalformedIntent = [](const std::string&) {};
    transcriptionHistoryViewModel->onPlaybackProgress = weakly([](Self& self,
                                                                  const TranscriptionHistoryViewModel::PlaybackProgress& progress) {
        if (self.transcriptionHistoryWebView)
            self.transcriptionHistoryWebView->sendPlaybackProgress(progress);
    });
    observeTranscriptionHistoryChanges();
}

void TranscriptionHistorySettingsPane::observeTranscriptionHistoryChanges()
{
    auto debounce = std::make_shared<PageChangeDebounce>(transcriptionHistorySnapshotDebounce,
                                                         weakly([](TranscriptionHistorySettingsPane& self) {
                                                             if (self.transcriptionHistoryWebView)
                                                                 self.transcriptionHistoryWebView->sendSnapshot(
                                                                     *self.transcriptionHistoryViewModel);
                                                         }));
    transcriptionHistoryObserverCancellable =
        transcriptionHistoryViewModel->objectWillChange.subscribe([debounce] { debounce->signal(); });
}

boost::asio::awaitable<void> TranscriptionHistorySettingsPane::loadTranscriptionHistoryAndSendInit()
{
    const auto generation = ++transcriptionHistoryLoadGeneration;
    const auto viewModel = transcriptionHistoryViewModel;
    const auto days = TranscriptionHistoryViewModel::days(viewModel->state().selectedTimeFrame);
    co_await viewModel->loadTranscriptions(days, TranscriptionHistoryViewModel::listLimit);
    // A failed load still sends init, with its text as the error.
    if (generation == transcriptionHistoryLoadGeneration && transcriptionHistoryWebView)
        transcriptionHistoryWebView->sendInit(*viewModel);
}

boost::asio::awaitable<void> TranscriptionHistorySettingsPane::performTranscriptionHistoryTimeFrameChange(std::string requestId,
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

void TranscriptionHistorySettingsPane::performTranscriptionHistorySearch(const std::string& requestId, const std::string& text)
{
    if (!transcriptionHistoryWebView)
        return;
    transcriptionHistoryViewModel->setSearchText(text);
    transcriptionHistoryViewModel->performSearch();
    // The list follows in debounced snapshots.
    transcriptionHistoryWebView->sendIntentResult(requestId, "success");
}

void TranscriptionHistorySettingsPane::stopTranscriptionHistoryAudio(const std::string& requestId)
{
    if (!transcriptionHistoryWebView)
        return;
    transcriptionHistoryViewModel->stopAudio();
    transcriptionHistoryWebView->sendSnapshot(*transcriptionHistoryViewModel);
    transcriptionHistoryWebView->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> TranscriptionHistorySettingsPane::performTranscriptionHistoryRowAction(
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

} // namespace nuvlo
