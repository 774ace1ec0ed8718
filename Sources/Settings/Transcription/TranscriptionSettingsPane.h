// The settings window's side of the transcription pane: one load answering with the newest state,
// and every request turned into one view-model update, a fresh snapshot and its result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactTranscriptionSettingsWebView;
class TranscriptionSettingsViewModel;

class TranscriptionSettingsPane final : public SettingsPaneOf<TranscriptionSettingsPane> {
public:
    explicit TranscriptionSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    using TranscriptionSettingsApply = std::function<boost::asio::awaitable<bool>(TranscriptionSettingsViewModel&)>;
    boost::asio::awaitable<void> loadTranscriptionSettingsAndSendInit();
    // A change the person made: the cache and the meeting-detection status item follow it after
    // the window's close too; only the page that asked is answered.
    void startTranscriptionSettingsUpdate(const std::string& requestId, TranscriptionSettingsApply apply);
    boost::asio::awaitable<void> performTranscriptionSettingsUpdate(std::string requestId, TranscriptionSettingsApply apply);

    std::shared_ptr<ReactTranscriptionSettingsWebView> transcriptionSettingsWebView;
    std::shared_ptr<TranscriptionSettingsViewModel> transcriptionSettingsViewModel;
    std::int64_t transcriptionSettingsLoadGeneration = 0;
};

} // namespace nuvlo
