// The transcription pane's bridge on the settings web view: the pane's update requests, checked
// and typed, and its events built from the view model's published state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Models/TranscriptionTextReplacementRule.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class TranscriptionSettingsViewModel;

class ReactTranscriptionSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloTranscriptionSettingsBridge";

    template <class Value>
    using Request = std::function<void(const std::string& requestId, Value value)>;

    Request<const std::string&> onRequestUpdateSelectedModel;
    // Numbers arrive as their integer part.
    Request<std::int64_t> onRequestUpdateUnloadDelay;
    Request<bool> onRequestUpdateAutoPaste;
    Request<bool> onRequestUpdateAutoCloseOnPaste;
    Request<bool> onRequestUpdateMeetingDetectionStartup;
    Request<bool> onRequestUpdatePushToTalk;
    Request<std::int64_t> onRequestUpdatePushToTalkThreshold;
    // Every rule as sent; one entry that is not a rule drops the whole request.
    Request<const std::vector<TranscriptionTextReplacementRule>&> onRequestUpdateTextReplacements;

    // {"type": "init", "settings": …, "protocolVersion": 1, "unloadDelayOptions": […]}
    void sendInit(const TranscriptionSettingsViewModel& viewModel) const;
    // {"type": "snapshot", "settings": …}
    void sendSnapshot(const TranscriptionSettingsViewModel& viewModel) const;

    // The offered delays in their order, each {"seconds", "label"}.
    static const boost::json::array& unloadDelayOptions();
    // The ten keys the page shows, read from the view model now.
    static Body settingsState(const TranscriptionSettingsViewModel& viewModel);

private:
    friend class SettingsPaneBridge;
    explicit ReactTranscriptionSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    void handleTextReplacements(const std::string& requestId, const Body& body);
};

} // namespace nuvlo
