#include "App/Transcription/TranscriptionWebView.h"

#include <algorithm>

#include "App/Transcription/PageProtocol.h"
#include "App/Transcription/TranscriptionDragAreaView.h"
#include "App/Transcription/TranscriptionModelPickerPopover.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Popover.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/Windows/NativeModelPickerPopoverSupport.h"

namespace nuvlo {

namespace {

double value(const TranscriptionBridgeOutput::AnchorRect& rect, const char* key)
{
    const auto found = rect.find(key);
    return found == rect.end() ? 0 : found->second;
}

} // namespace

const char* TranscriptionWebView::consoleForwardingScript()
{
    return R"JS((function () {
  function post(kind, args) {
    try {
      var text = Array.prototype.map.call(args, function (item) { return String(item); }).join(' ');
      window.webkit.messageHandlers.jsLog.postMessage({ kind: kind, message: text });
    } catch (e) {}
  }
  ['log', 'error', 'warn'].forEach(function (kind) {
    var original = console[kind];
    console[kind] = function () {
      post(kind, arguments);
      if (original) { original.apply(console, arguments); }
    };
  });
  window.onerror = function (message, source, line, column) {
    post('error', [message + ' @ ' + source + ':' + line + ':' + column]);
  };
})();)JS";
}

std::shared_ptr<TranscriptionWebView> TranscriptionWebView::make(const NuvloWebViewConfigurationFactory::Options& options)
{
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    configuration.userContentController->addUserScript({consoleForwardingScript()});
    auto webView = FirstClickWebView::make({}, std::move(configuration));
    std::shared_ptr<TranscriptionWebView> host(new TranscriptionWebView(std::move(webView)));
    const auto& view = host->webView();
    std::weak_ptr<TranscriptionWebView> weak = host;
    // The content controller keeps only these forwarding handlers, never the host.
    for (const char* name : {handlerName, logHandlerName})
        view->configuration().userContentController->addScriptMessageHandler(name, [weak](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->handleScriptMessage(message);
        });
    view->setNavigationStartHandler([weak] {
        if (auto self = weak.lock())
            self->navigationStarted();
    });
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    view->setAutoresizing({true, true});
    host->dragArea_ = std::make_shared<TranscriptionDragAreaView>(view);
    view->addSubview(host->dragArea_);
    return host;
}

TranscriptionWebView::TranscriptionWebView(std::shared_ptr<FirstClickWebView> webView)
    : webView_(std::move(webView))
    , initDelivery_([this](const boost::json::value& event) { callJS(pageFunction, event); })
{
}

TranscriptionWebView::~TranscriptionWebView() = default;

const std::shared_ptr<platform::WebView>& TranscriptionWebView::webView() const { return webView_->webView(); }

void TranscriptionWebView::loadContent() { PageProtocol::loadPage(*webView(), pagePath); }

void TranscriptionWebView::handleScriptMessage(const platform::ScriptMessage& message)
{
    const auto accepted = PageProtocol::accept(message, handlerName);
    if (!accepted)
        return;
    const auto type = accepted->type;
    const auto& body = accepted->body;
    if (type == "reactReady") {
        if (!PageProtocol::isCurrentVersion(body) || !initDelivery_.acknowledgeReady())
            return;
        if (auto ready = onReady)
            ready();
    } else if (type == "requestResize") {
        const auto* width = body.if_contains("width");
        const auto* height = body.if_contains("height");
        if (width && height && width->is_number() && height->is_number() && onResize)
            onResize(width->to_number<double>(), height->to_number<double>());
    } else if (auto intent = onIntent) {
        intent(body);
    }
}

void TranscriptionWebView::navigationStarted() { initDelivery_.navigationStarted(); }

void TranscriptionWebView::callJS(std::string_view function, boost::json::value event)
{
    callNuvloEventHandler(webView(), function, std::move(event));
}

void TranscriptionWebView::deliver(const boost::json::value& event)
{
    // An event the page could not take is not sent.
    if (isPageSerializable(event))
        callJS(pageFunction, event);
}

void TranscriptionWebView::sendInit(boost::json::object theme)
{
    boost::json::value event = PageProtocol::initEvent(std::move(theme));
    if (isPageSerializable(event))
        initDelivery_.send(std::move(event));
}

void TranscriptionWebView::sendThemeChanged(boost::json::object theme)
{
    theme["type"] = "themeChanged";
    deliver(theme);
}

void TranscriptionWebView::sendSnapshot(std::int64_t revision, boost::json::object payload)
{
    deliver(PageProtocol::stateEvent("snapshot", revision, std::move(payload)));
}

void TranscriptionWebView::sendDelta(std::int64_t revision, boost::json::object payload)
{
    deliver(PageProtocol::stateEvent("delta", revision, std::move(payload)));
}

void TranscriptionWebView::sendMeter(float audioLevel)
{
    deliver(boost::json::object{{"type", "meter"}, {"audioLevel", double(audioLevel)}});
}

void TranscriptionWebView::tearDown()
{
    initDelivery_.stop();
    auto& content = *webView()->configuration().userContentController;
    content.removeScriptMessageHandler(handlerName);
    content.removeScriptMessageHandler(logHandlerName);
}

void TranscriptionWebView::showTranscriptionModelPicker(std::vector<TranscriptionModelOption> models,
                                                        std::string selectedModelId, AnchorRect anchorRect,
                                                        std::function<void(std::string)> onSelection)
{
    if (models.empty())
        return;
    if (auto open = std::exchange(modelPickerPopover_, nullptr))
        open->close();
    modelPickerSelection_ = std::move(onSelection);
    std::weak_ptr<TranscriptionWebView> weakHost = weak_from_this();
    const platform::Rect pageRect{{value(anchorRect, "x"), value(anchorRect, "y")},
                                  {value(anchorRect, "width"), value(anchorRect, "height")}};
    modelPickerPopover_ = NativeModelPickerPopoverSupport::present(
        TranscriptionModelPickerPopover::make(models, selectedModelId),
        [weakHost](std::string identifier) {
            auto host = weakHost.lock();
            if (!host)
                return;
            if (auto selection = std::exchange(host->modelPickerSelection_, nullptr))
                selection(std::move(identifier));
        },
        NativeModelPickerPopoverSupport::anchor(*webView(), pageRect), *webView());
}

} // namespace nuvlo
