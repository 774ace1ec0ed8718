// The "Upload Audio File" page host: the web view with the shared configuration, the page's
// messages on "audioFileUploadBridge" (only from the main frame of a page in the assets folder),
// the init repeated until the page reports ready, and the state messages of the bridge, all
// delivered to window.nuvloAudioFileUpload.onEvent. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <boost/json/object.hpp>

#include "App/Transcription/AudioFileUploadBridgeOutput.h"
#include "App/Transcription/PageInitDelivery.h"
#include "Services/APIClient/WebViewBackendAccess.h"

namespace nuvlo::platform {
class WebView;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;

class AudioFileUploadWebView final : public AudioFileUploadBridgeOutput,
                                     public std::enable_shared_from_this<AudioFileUploadWebView> {
public:
    static constexpr const char* handlerName = "audioFileUploadBridge";
    static constexpr const char* pagePath = "src/entries/audio-file-upload.html";
    static constexpr const char* pageFunction = "window.nuvloAudioFileUpload && window.nuvloAudioFileUpload.onEvent";

    static std::shared_ptr<AudioFileUploadWebView>
    make(const NuvloWebViewConfigurationFactory::Options& options = WebViewBackendAccess::defaultOptions());
    ~AudioFileUploadWebView() override;

    const std::shared_ptr<platform::WebView>& webView() const;
    bool hasReceivedReadyAck() const { return initDelivery_.hasReceivedReadyAck(); }

    std::function<void(const boost::json::object& intent)> onIntent;
    std::function<void()> onReady;

    // Loads the page from the bundle's assets folder; a missing page leaves the window empty.
    void loadContent();
    void handleScriptMessage(const platform::ScriptMessage& message);
    // Init delivery stops and the page's handler goes.
    void tearDown();

    void sendInit(boost::json::object theme) override;
    void sendSnapshot(std::int64_t revision, boost::json::object payload) override;
    void sendDelta(std::int64_t revision, boost::json::object payload) override;

private:
    explicit AudioFileUploadWebView(std::shared_ptr<FirstClickWebView> webView);

    void deliver(const boost::json::value& event);

    std::shared_ptr<FirstClickWebView> webView_;
    PageInitDelivery initDelivery_;
};

} // namespace nuvlo
