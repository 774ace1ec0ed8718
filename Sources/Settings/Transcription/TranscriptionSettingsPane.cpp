#include "Settings/Transcription/TranscriptionSettingsPane.h"

#include <algorithm>

#include "Models/TranscriptionModelUnloadDelay.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Transcription/ReactTranscriptionSettingsWebView.h"
#include "Settings/Transcription/TranscriptionSettingsViewModel.h"

namespace nuvlo {

namespace {

using TranscriptionApply = std::function<boost::asio::awaitable<bool>(TranscriptionSettingsViewModel&)>;

// The view model's `update` with the request's value.
template <class Value, class Update>
TranscriptionApply transcriptionSettingsStep(Update update, Value value)
{
    return [update, value](TranscriptionSettingsViewModel& model) { return (model.*update)(value); };
}

boost::asio::awaitable<bool> unsupportedUnloadDelay(TranscriptionSettingsViewModel&) { co_return false; }

} // namespace

TranscriptionSettingsPane::TranscriptionSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , transcriptionSettingsViewModel(TranscriptionSettingsViewModel::make(client_))
{
}

void TranscriptionSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    transcriptionSettingsWebView = SettingsPaneBridge::make<ReactTranscriptionSettingsWebView>(webView);
    const auto& bridge = transcriptionSettingsWebView;
    using Model = TranscriptionSettingsViewModel;
    bridge->onReady = weakly([](TranscriptionSettingsPane& self) {
        self.startTask("transcription settings load", self.loadTranscriptionSettingsAndSendInit());
    });
    bridge->onRequestUpdateSelectedModel = weakly([](TranscriptionSettingsPane& self, const std::string& requestId,
                                                     const std::string& modelId) {
        self.startTranscriptionSettingsUpdate(requestId, transcriptionSettingsStep(&Model::updateSelectedModel, modelId));
    });
    bridge->onRequestUpdateUnloadDelay =
        weakly([](TranscriptionSettingsPane& self, const std::string& requestId, std::int64_t seconds) {
            const auto delay = transcriptionModelUnloadDelay(seconds);
            self.startTranscriptionSettingsUpdate(
                requestId, delay ? transcriptionSettingsStep(&Model::updateUnloadDelay, *delay) : unsupportedUnloadDelay);
        });
    const auto flag = [this](auto update) {
        return weakly([update](TranscriptionSettingsPane& self, const std::string& requestId, bool enabled) {
            self.startTranscriptionSettingsUpdate(requestId, transcriptionSettingsStep(update, enabled));
        });
    };
    bridge->onRequestUpdateAutoPaste = flag(&Model::updateAutoPaste);
    bridge->onRequestUpdateAutoCloseOnPaste = flag(&Model::updateAutoCloseOnPaste);
    bridge->onRequestUpdateMeetingDetectionStartup = flag(&Model::updateMeetingDetectionStartup);
    bridge->onRequestUpdatePushToTalk = flag(&Model::updatePushToTalk);
    bridge->onRequestUpdatePushToTalkThreshold =
        weakly([](TranscriptionSettingsPane& self, const std::string& requestId, std::int64_t thresholdMs) {
            const std::int64_t bounded = std::clamp<std::int64_t>(thresholdMs, 500, 5000);
            self.startTranscriptionSettingsUpdate(requestId,
                                                  transcriptionSettingsStep(&Model::updatePushToTalkThreshold, bounded));
        });
    bridge->onRequestUpdateTextReplacements =
        weakly([](TranscriptionSettingsPane& self, const std::string& requestId,
                  const std::vector<TranscriptionTextReplacementRule>& rules) {
            self.startTranscriptionSettingsUpdate(requestId, transcriptionSettingsStep(&Model::updateTextReplacements, rules));
        });
    bridge->onMalformedIntent = [](const std::string&) {};
}

void TranscriptionSettingsPane::detach()
{
    detachBridge(transcriptionSettingsWebView);
}

boost::asio::awaitable<void> TranscriptionSettingsPane::loadTranscriptionSettingsAndSendInit()
{
    const auto generation = ++transcriptionSettingsLoadGeneration;
    const auto model = transcriptionSettingsViewModel;
    const bool loaded = co_await model->loadSettings();
    co_await model->loadModels();
    if (generation != transcriptionSettingsLoadGeneration || !transcriptionSettingsWebView)
        co_return;
    if (loaded)
        transcriptionSettingsWebView->sendInit(*model);
    else
        transcriptionSettingsWebView->sendLoadError("Failed to load Transcription settings.");
}

void TranscriptionSettingsPane::startTranscriptionSettingsUpdate(const std::string& requestId,
                                                                     TranscriptionSettingsApply apply)
{
    startChange("transcription settings update", performTranscriptionSettingsUpdate(requestId, std::move(apply)));
}

boost::asio::awaitable<void> TranscriptionSettingsPane::performTranscriptionSettingsUpdate(std::string requestId,
                                                                                             TranscriptionSettingsApply apply)
{
    const auto bridge = transcriptionSettingsWebView;
    if (!bridge)
        co_return;
    const auto model = transcriptionSettingsViewModel;
    auto step = apply(*model);
    const bool saved = co_await std::move(step);
    bridge->sendSnapshot(*model);
    if (saved)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", "Failed to save the setting.");
}

} // namespace nuvlo
