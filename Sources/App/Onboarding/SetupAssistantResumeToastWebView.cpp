#include "App/Onboarding/SetupAssistantResumeToastWebView.h"

#include <charconv>
#include <cmath>

#include "App/Onboarding/SetupAssistantResumeToastDiagnosticLog.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/WebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/LogRedactor.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WindowDragAreaView.h"
#include "Support/RunIfSet.h"

namespace nuvlo {

namespace {

constexpr const char* toastPageObject = "window.nuvloSetupAssistantResumeToast";
constexpr const char* toastLinePrefix = "[SetupAssistantResumeToast] ";

// Shortest round-trip form with at least one fractional digit: 300 as "300.0".
std::string toastNumberText(double value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// A body as a log line shows it, its secrets masked.
std::string toastBodyText(const boost::json::value& body)
{
    try {
        return LogRedactor::body(json::write(body));
    } catch (const json::EncodingError&) {
        return "<unwritable>";
    }
}

} // namespace

std::shared_ptr<SetupAssistantResumeToastWebView>
SetupAssistantResumeToastWebView::make(std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> log,
                                       const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<SetupAssistantResumeToastWebView> host(new SetupAssistantResumeToastWebView(std::move(log)));
    host->page_ = BundledPageHost::make({std::string(handlerName), assetFolderName, pagePath}, options, host);
    return host;
}

SetupAssistantResumeToastWebView::SetupAssistantResumeToastWebView(std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> log)
    : log_(std::move(log))
{
}

SetupAssistantResumeToastWebView::~SetupAssistantResumeToastWebView() = default;

const std::shared_ptr<platform::WebView>& SetupAssistantResumeToastWebView::webView() const { return page_->webView(); }

void SetupAssistantResumeToastWebView::info(std::string message) const
{
    log_->enqueue(toastLinePrefix + message, SetupAssistantResumeToastDiagnosticLog::Level::info);
}

void SetupAssistantResumeToastWebView::warning(std::string message) const
{
    log_->enqueue(toastLinePrefix + message, SetupAssistantResumeToastDiagnosticLog::Level::warning);
}

void SetupAssistantResumeToastWebView::error(std::string message) const
{
    log_->enqueue(toastLinePrefix + message, SetupAssistantResumeToastDiagnosticLog::Level::error);
}

void SetupAssistantResumeToastWebView::fail() const { runIfSet(onNavigationFailed); }

void SetupAssistantResumeToastWebView::installDragArea()
{
    const auto& view = webView();
    if (dragAreaView_)
        dragAreaView_->removeFromSuperview();
    const auto width = view->frame().size.width;
    dragAreaView_ = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, view->frame().size.height - dragAreaHeight}, {width, dragAreaHeight}}, 0, 0);
    dragAreaView_->setAutoresizing({true, false});
    view->addSubview(dragAreaView_);
}

void SetupAssistantResumeToastWebView::loadContent()
{
    didLoadInitialContent_ = true;
    const auto resources = page_->resourcesURLProvider ? page_->resourcesURLProvider() : std::nullopt;
    if (!resources) {
        error("loadContent: resourcesURLProvider returned nil");
        fail();
        return;
    }
    const auto entry = *resources / assetFolderName / pagePath;
    if (!page_->loadPage()) {
        error("loadContent: staged entry HTML not found at " + entry.string());
        fail();
        return;
    }
    info("loadContent: loading " + entry.string());
}

void SetupAssistantResumeToastWebView::handleNavigation(const platform::NavigationResult& result)
{
    using Kind = platform::NavigationResult::Kind;
    switch (result.kind) {
    case Kind::finished:
        if (didLoadInitialContent_) {
            info("didFinish navigation: page loaded, awaiting rendererReady");
            return;
        }
        error("didFinish navigation fired without loadContent() having been called");
        break;
    case Kind::failed: error("didFail navigation: " + result.error); break;
    case Kind::failedProvisionally: error("didFailProvisionalNavigation: " + result.error); break;
    }
    fail();
}

void SetupAssistantResumeToastWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto* type = object ? object->if_contains("type") : nullptr;
    if (!object || object->empty() || !type || !type->is_string()) {
        warning("handleMessage: malformed payload " + toastBodyText(body));
        return;
    }
    const std::string kind(type->get_string());
    const auto* version = object->if_contains("protocolVersion");
    if (!SettingsPaneBridge::isProtocolVersionOne(*object)) {
        warning("handleMessage: rejected \"" + kind + "\" with protocolVersion "
                + (version ? toastBodyText(*version) : std::string("nil")) + " (expected 1)");
        return;
    }
    if (kind == "rendererReady") {
        info("handleMessage: rendererReady, sending onInit");
        page_->callJavaScript(std::string(toastPageObject) + ".onInit",
                              {{"theme", AestheticWebPayload::themePayload()}, {"fonts", AestheticWebPayload::fontPayload()}});
        runIfSet(onRendererReady);
    } else if (kind == "resume" || kind == "remindLater" || kind == "dontRemind") {
        info("handleMessage: " + kind);
        runIfSet(kind == "resume" ? onResume : kind == "remindLater" ? onRemindLater : onDontRemind);
    } else if (kind == "requestResize") {
        handleResizeRequest(*object);
    } else {
        warning("handleMessage: unknown message type \"" + kind + "\"");
    }
}

void SetupAssistantResumeToastWebView::handleResizeRequest(const boost::json::object& body)
{
    const auto* width = body.if_contains("width");
    const auto* height = body.if_contains("height");
    if (!width || !height || !width->is_number() || !height->is_number()) {
        warning("handleMessage: requestResize missing width/height in " + toastBodyText(body));
        return;
    }
    const auto w = width->to_number<double>();
    const auto h = height->to_number<double>();
    const auto sizeText = "width=" + toastNumberText(w) + " height=" + toastNumberText(h);
    if (!PageGivenSize::within({w, h}, {minimumWidth, minimumHeight}, {maximumWidth, maximumHeight})) {
        warning("handleMessage: requestResize out of bounds " + sizeText
                + " (allowed width 280.0...400.0, height 80.0...320.0)");
        return;
    }
    info("handleMessage: requestResize " + sizeText);
    if (onResizeRequested)
        onResizeRequested({w, h});
}

void SetupAssistantResumeToastWebView::sendThemeChanged() { page_->sendThemeChanged(toastPageObject); }

void SetupAssistantResumeToastWebView::tearDown()
{
    page_->detach();
    onRendererReady = {};
    onResizeRequested = {};
    onResume = {};
    onRemindLater = {};
    onDontRemind = {};
    onNavigationFailed = {};
    if (dragAreaView_)
        dragAreaView_->removeFromSuperview();
    dragAreaView_.reset();
}

} // namespace nuvlo
