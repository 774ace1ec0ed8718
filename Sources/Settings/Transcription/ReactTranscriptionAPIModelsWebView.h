// The cloud transcription models pane's bridge on the settings web view: the switch and key
// requests, checked and handed to callbacks, and the pane's state sent to the page. Neither the
// error text nor any key is part of an event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class TranscriptionAPIModelsViewModel;

class ReactTranscriptionAPIModelsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloTranscriptionApiModelsBridge";

    std::function<void(const std::string& requestId, bool enabled)> onRequestToggleMaster;
    std::function<void(const std::string& requestId, bool enabled)> onRequestToggleProvider;
    std::function<void(const std::string& requestId, const std::string& modelId, bool enabled)> onRequestToggleModel;
    // The key as typed: not trimmed, not checked.
    std::function<void(const std::string& requestId, const std::string& key)> onRequestSaveApiKey;

    void sendInit(const TranscriptionAPIModelsViewModel& viewModel) const;
    void sendSnapshot(const TranscriptionAPIModelsViewModel& viewModel) const;
    static Body statePayload(const TranscriptionAPIModelsViewModel& viewModel);

private:
    friend class SettingsPaneBridge;
    explicit ReactTranscriptionAPIModelsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
