// The dictation history pane's bridge on the settings web view: the page's requests, checked and
// handed to callbacks, and the pane's state, rows and playback reports sent to the page.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Transcription/TranscriptionHistoryViewModel.h"

namespace nuvlo {

class ReactTranscriptionHistoryWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloTranscriptionHistoryBridge";

    std::function<void(const std::string& requestId, const std::string& timeFrameId)> onRequestSetTimeFrame;
    std::function<void(const std::string& requestId, const std::string& text)> onRequestSetSearchText;
    std::function<void(const std::string& requestId, const std::string& transcriptionId)> onRequestPlayAudio;
    std::function<void(const std::string& requestId)> onRequestStopAudio;
    std::function<void(const std::string& transcriptionId, double seconds)> onRequestSeekAudio;
    std::function<void(const std::string& requestId, const std::string& transcriptionId,
                       const std::optional<std::string>& modelId)>
        onRequestRetranscribe;
    std::function<void(const std::string& requestId, const std::string& transcriptionId)> onRequestDeleteTranscription;

    // The page's name of a time frame ("day", "week", "month", "all"), and back; none for any other text.
    static std::string_view timeFrameId(TranscriptionHistoryViewModel::TimeFrame frame);
    static std::optional<TranscriptionHistoryViewModel::TimeFrame> timeFrame(std::string_view id);

    // The state with the time-frame options and the protocol version.
    void sendInit(const TranscriptionHistoryViewModel& viewModel) const;
    void sendSnapshot(const TranscriptionHistoryViewModel& viewModel) const;
    void sendPlaybackProgress(const TranscriptionHistoryViewModel::PlaybackProgress& progress) const;

    // The twelve state keys, without "type".
    static Body statePayload(const TranscriptionHistoryViewModel& viewModel);
    static Body recordPayload(const TranscriptionRecord& record);

private:
    friend class SettingsPaneBridge;
    explicit ReactTranscriptionHistoryWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    void handleSeekRequest(const Body& body);
};

} // namespace nuvlo
