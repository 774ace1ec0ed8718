// The cloud transcription models pane: its switches and the provider key. Every request that
// reaches its operation is answered with a snapshot, then one intent result. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactTranscriptionAPIModelsWebView;
class TranscriptionAPIModelsViewModel;

class TranscriptionApiModelsSettingsPane final : public SettingsPaneOf<TranscriptionApiModelsSettingsPane> {
public:
    explicit TranscriptionApiModelsSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    void wireTranscriptionApiModelsSettingsWebView(const std::shared_ptr<ReactTranscriptionAPIModelsWebView>& bridge);
    boost::asio::awaitable<void> loadTranscriptionApiModelsAndSendInit();
    boost::asio::awaitable<void> handleTranscriptionApiModelsToggleMaster(std::string requestId, bool enabled);
    boost::asio::awaitable<void> handleTranscriptionApiModelsToggleProvider(std::string requestId, bool enabled);
    boost::asio::awaitable<void> handleTranscriptionApiModelsToggleModel(std::string requestId, std::string modelId, bool enabled);
    void handleTranscriptionApiModelsSaveApiKey(const std::string& requestId, const std::string& key);
    boost::asio::awaitable<void> saveTranscriptionApiModelsKey(std::string requestId, std::string key);
    // A snapshot, then "success" or "error" with the view model's error or `defaultError`.
    void answerTranscriptionApiModelsRequest(const std::string& requestId, bool succeeded, const char* defaultError);

    std::shared_ptr<ReactTranscriptionAPIModelsWebView> transcriptionApiModelsWebView;
    std::shared_ptr<TranscriptionAPIModelsViewModel> transcriptionApiModelsViewModel;
    std::int64_t transcriptionApiModelsLoadGeneration = 0;
};

} // namespace nuvlo
