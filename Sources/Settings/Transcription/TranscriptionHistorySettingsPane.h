// The dictation history pane: list, search, playback, deletion, re-transcription and debounced
// snapshots. Every request that reaches its operation is answered with a snapshot, then one intent
// result. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Subscription.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactTranscriptionHistoryWebView;
class TranscriptionHistoryViewModel;
class WebSocketService;

class TranscriptionHistorySettingsPane final : public SettingsPaneOf<TranscriptionHistorySettingsPane> {
public:
    // The history follows `eventSocket`'s events.
    TranscriptionHistorySettingsPane(SettingsPaneHost& host, std::shared_ptr<WebSocketService> eventSocket);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    enum class TranscriptionHistoryRowAction { play, retranscribe, remove };
    void wireTranscriptionHistoryWebView(const std::shared_ptr<ReactTranscriptionHistoryWebView>& bridge);
    boost::asio::awaitable<void> loadTranscriptionHistoryAndSendInit();
    boost::asio::awaitable<void> performTranscriptionHistoryTimeFrameChange(std::string requestId, std::string timeFrameId);
    void performTranscriptionHistorySearch(const std::string& requestId, const std::string& text);
    void stopTranscriptionHistoryAudio(const std::string& requestId);
    // The action on the first row with that id; `modelId` only for a re-transcription.
    boost::asio::awaitable<void> performTranscriptionHistoryRowAction(std::string requestId, std::string transcriptionId,
                                                                      TranscriptionHistoryRowAction action,
                                                                      std::optional<std::string> modelId);
    void observeTranscriptionHistoryChanges();

    std::shared_ptr<ReactTranscriptionHistoryWebView> transcriptionHistoryWebView;
    std::shared_ptr<TranscriptionHistoryViewModel> transcriptionHistoryViewModel;
    std::int64_t transcriptionHistoryLoadGeneration = 0;
    runtime::Subscription transcriptionHistoryObserverCancellable;
};

} // namespace nuvlo
