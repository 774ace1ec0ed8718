// The dictation widget's page host: the web view with the shared configuration, the page's
// messages on "transcriptionWidgetBridge" (only from the main frame of a page in the widget's
// assets folder), the events of the widget protocol delivered to
// window.nuvloTranscriptionWidget.onEvent, the init repeated until the page reports ready, the
// native model menu and the drag-and-hover layer over the page. Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "App/Transcription/PageInitDelivery.h"
#include "App/Transcription/TranscriptionBridgeOutput.h"
#include "Services/APIClient/WebViewBackendAccess.h"

namespace nuvlo::platform {
class Popover;
class WebView;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;
class TranscriptionDragAreaView;

class TranscriptionWebView final : public TranscriptionBridgeOutput,
                                   public std::enable_shared_from_this<TranscriptionWebView> {
public:
    static constexpr const char* handlerName = "transcriptionWidgetBridge";
    static constexpr const char* logHandlerName = "jsLog";
    static constexpr const char* pagePath = "src/entries/transcription-widget.html";
    static constexpr const char* pageFunction = "window.nuvloTranscriptionWidget && window.nuvloTranscriptionWidget.onEvent";

    // The web view from `options` (by default the process's store, resource folder and the user's
    // appearance), with the console forwarding, this host's handlers and the drag layer.
    static std::shared_ptr<TranscriptionWebView>
    make(const NuvloWebViewConfigurationFactory::Options& options = WebViewBackendAccess::defaultOptions());
    ~TranscriptionWebView() override;

    const std::shared_ptr<platform::WebView>& webView() const;
    const std::shared_ptr<TranscriptionDragAreaView>& dragArea() const { return dragArea_; }
    // The open model menu; none when it is closed.
    std::shared_ptr<platform::Popover> modelPickerPopover() const { return modelPickerPopover_; }
    bool hasReceivedReadyAck() const { return initDelivery_.hasReceivedReadyAck(); }

    std::function<void(double width, double height)> onResize;
    std::function<void(const boost::json::object& intent)> onIntent;
    std::function<void()> onReady;

    // Loads the page from the bundle's assets folder; a missing page leaves the widget blank.
    void loadContent();
    // Init delivery stops and the page's handlers go.
    void tearDown();
    void handleScriptMessage(const platform::ScriptMessage& message);
    // Calls `function(event)` in the page's main frame; results and errors are dropped.
    void callJS(std::string_view function, boost::json::value event);

    void sendInit(boost::json::object theme) override;
    void sendThemeChanged(boost::json::object theme) override;
    void sendSnapshot(std::int64_t revision, boost::json::object payload) override;
    void sendDelta(std::int64_t revision, boost::json::object payload) override;
    void sendMeter(float audioLevel) override;
    void showTranscriptionModelPicker(std::vector<TranscriptionModelOption> models, std::string selectedModelId,
                                      AnchorRect anchorRect, std::function<void(std::string)> onSelection) override;

    // The console forwarding: console.log, .error and .warn and window.onerror post to "jsLog".
    static const char* consoleForwardingScript();

private:
    explicit TranscriptionWebView(std::shared_ptr<FirstClickWebView> webView);

    void deliver(const boost::json::value& event);
    void navigationStarted();

    std::shared_ptr<FirstClickWebView> webView_;
    std::shared_ptr<TranscriptionDragAreaView> dragArea_;
    PageInitDelivery initDelivery_;
    std::function<void(std::string)> modelPickerSelection_;
    std::shared_ptr<platform::Popover> modelPickerPopover_;
};

} // namespace nuvlo
