// The cloud-transcription pane's bridge on the settings web view: the page's requests, checked by
// CloudTranscriptionIntentParser, and the backend's state passed on untouched. There is no init:
// the first "state" plays its part.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactCloudTranscriptionWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloCloudTranscriptionBridge";

    std::function<void(const std::string& requestId, const Body& patch)> onRequestUpdateSettings;
    // The key is held only while it is passed on.
    std::function<void(const std::string& requestId, const std::string& provider, const std::string& key)>
        onRequestSaveKey;
    std::function<void(const std::string& requestId, const std::string& provider)> onRequestRemoveKey;
    std::function<void(const std::string& requestId, const std::string& provider)> onRequestCheck;

    // {"type": "state", "state": …}
    void sendState(const Body& state) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactCloudTranscriptionWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
