// The settings window's side of the transcription panes, one wiring function per pane: the
// dictation history (list, search, playback, deletion, re-transcription, debounced snapshots) and
// the cloud transcription models (switches and the provider key). Every request that reaches its
// operation is answered with a snapshot, then one intent result.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Subscription.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactTranscriptionAPIModelsWebView;
class ReactTranscriptionHistoryWebView;
class TranscriptionAPIModelsViewModel;
class TranscriptionHistoryViewModel;
class WebSocketService;

class TranscriptionHistoryAndModelsSettingsPane final : public SettingsPaneOf<TranscriptionHistoryAndModelsSettingsPane> {
public:
    TranscriptionHistoryAndModelsSettingsPane(SettingsPaneHost& host, std::shared_ptr<WebSocketService> eventSocket);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    void wireTranscriptionHistoryWebView(const std::shared_ptr<ReactTranscriptionHistoryWebView>& bridge);
    void wireTranscriptionApiModelsSettingsWebView(const std::shared_ptr<ReactTranscriptionAPIModelsWebView>& bridge);
    enum class TranscriptionHistoryRowAction { play, retranscribe, remove };
    boost::asio::awaitable<void> loadTranscriptionHistoryAndSendInit();
    boost::asio::awaitable<void> performTranscriptionHistoryTimeFrameChange(std::string requestId, std::string timeFrameId);
    void performTranscriptionHistorySearch(const std::string& requestId, const std::string& text);
    void stopTranscriptionHistoryAudio(const std::string& requestId);
    // The action on the first row with that id; `modelId` only for a re-transcription.
    boost::asio::awaitable<void> performTranscriptionHistoryRowAction(std::string requestId, std::string transcriptionId,
                                                                      TranscriptionHistoryRowAction action,
                                                                      std::optional<std::string> modelId);
    void observeTranscriptionHistoryChanges();
    boost::asio::awaitable<void> loadTranscriptionApiModelsAndSendInit();
    boost::asio::awaitable<void> handleTranscriptionApiModelsToggleMaster(std::string requestId, bool enabled);
    boost::asio::awaitable<void> handleTranscriptionApiModelsToggleProvider(std::string requestId, bool enabled);
    boost::asio::awaitable<void> handleTranscriptionApiModelsToggleModel(std::string requestId, std::string modelId, bool enabled);
    void handleTranscriptionApiModelsSaveApiKey(const std::string& requestId, const std::string& key);
    boost::asio::awaitable<void> saveTranscriptionApiModelsKey(std::string requestId, std::string key);
    // A snapshot, then "success" or "error" with the view model's error or `defaultError`.
    void answerTranscriptionApiModelsRequest(const std::string& requestId, bool succeeded, const char* defaultError);

    std::shared_ptr<ReactTranscriptionAPIModelsWebView> transcriptionApiModelsWebView;
    std::shared_ptr<ReactTranscriptionHistoryWebView> transcriptionHistoryWebView;
    std::shared_ptr<TranscriptionAPIModelsViewModel> transcriptionApiModelsViewModel;
    std::int64_t transcriptionApiModelsLoadGeneration = 0;
    std::shared_ptr<TranscriptionHistoryViewModel> transcriptionHistoryViewModel;
    std::int64_t transcriptionHistoryLoadGeneration = 0;
    runtime::Subscription transcriptionHistoryObserverCancellable;
};

} // namespace nuvlo
