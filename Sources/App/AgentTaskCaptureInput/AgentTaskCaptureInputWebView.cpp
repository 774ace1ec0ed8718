#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWebView.h"

#include <boost/json/object.hpp>

#include "App/AgentTaskCaptureInput/CaptureSnapshot.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "Platform/WebView.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/WebView/BundledPageHost.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

std::function<NuvloWebViewConfigurationFactory::Options()>& AgentTaskCaptureInputWebView::hostOptions()
{
    static std::function<NuvloWebViewConfigurationFactory::Options()> options = WebViewBackendAccess::defaultOptions;
    return options;
}

std::shared_ptr<AgentTaskCaptureInputWebView> AgentTaskCaptureInputWebView::make() { return make(hostOptions()()); }

std::shared_ptr<AgentTaskCaptureInputWebView> AgentTaskCaptureInputWebView::make(NuvloWebViewConfigurationFactory::Options options)
{
    std::shared_ptr<AgentTaskCaptureInputWebView> host(new AgentTaskCaptureInputWebView(options.backendPortProvider));
    host->page_ = BundledPageHost::make({handlerName, assetFolderName, pagePath}, options, host);
    host->page_->resourcesURLProvider = [root = options.trustedAssetRootPath] {
        return root ? std::optional<std::filesystem::path>(*root) : std::nullopt;
    };
    const auto& view = host->webView();
    auto& scripts = *view->configuration().userContentController;
    scripts.addUserScript({TranscriptionWebView::consoleForwardingScript(), platform::InjectionTime::atDocumentStart, true});
    scripts.addUserScript(
        {"document.documentElement.dataset.agentTaskCaptureEmbedded = 'true';", platform::InjectionTime::atDocumentStart, true});
    // The page's console lines are taken and dropped.
    scripts.addScriptMessageHandler(logHandlerName, [](const platform::ScriptMessage&) {});
    std::weak_ptr<AgentTaskCaptureInputWebView> weak = host;
    host->page_->setOnFilesDropped([weak](const std::vector<std::string>& paths) {
        auto self = weak.lock();
        if (!self || !self->onFilesDropped)
            return;
        const auto dropped = self->onFilesDropped;
        dropped(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
    });
    view->setAutoresizing({true, true});
    return host;
}

AgentTaskCaptureInputWebView::AgentTaskCaptureInputWebView(BackendPortProvider port)
    : port_(std::move(port))
{
}

const std::shared_ptr<platform::WebView>& AgentTaskCaptureInputWebView::webView() const { return page_->webView(); }

void AgentTaskCaptureInputWebView::loadContent() { page_->loadPage(); }

void AgentTaskCaptureInputWebView::sendInit(const CaptureSnapshot& snapshot)
{
    // Only a port the backend's tokens may go to; none yet is 0.
    const auto port = port_ ? port_() : BackendPort{};
    callJS("window.nuvloAgentTaskCapture.onInit", {boost::json::object{{"port", port.trusted ? port.number : 0},
                                                                      {"agentTaskDisplayName", displayName},
                                                                      {"theme", AestheticWebPayload::themePayload()},
                                                                      {"fonts", AestheticWebPayload::fontPayload()},
                                                                      {"snapshot", snapshot.jsonObject()}}});
}

void AgentTaskCaptureInputWebView::callJS(std::string_view function, const std::vector<boost::json::value>& args)
{
    callNuvloFunction(webView(), function, args, "AgentTaskCaptureInput", "AgentTaskCapture");
}

void AgentTaskCaptureInputWebView::handleMessage(const boost::json::value& body)
{
    const auto message = CaptureInputMessage::parse(body);
    if (!message || message->type == CaptureInputMessage::Type::unknown)
        return;
    // Copies: a callback may tear the host down.
    if (message->type == CaptureInputMessage::Type::captureInputReady) {
        AgentTaskCaptureLatencyTrace::shared().mark(AgentTaskCaptureLatencyTrace::Mark::reactReady);
        if (const auto ready = onReactReady)
            ready();
    } else if (const auto handle = onMessage) {
        handle(*message);
    }
}

void AgentTaskCaptureInputWebView::handleNavigation(const platform::NavigationResult& result)
{
    if (result.kind != platform::NavigationResult::Kind::finished)
        return;
    AgentTaskCaptureLatencyTrace::shared().mark(AgentTaskCaptureLatencyTrace::Mark::navigationFinished);
    installDragArea();
}

void AgentTaskCaptureInputWebView::tearDown()
{
    page_->detach();
    webView()->configuration().userContentController->removeScriptMessageHandler(logHandlerName);
    page_->setOnFilesDropped({});
    onReactReady = nullptr;
    onMessage = nullptr;
    onFilesDropped = nullptr;
}

void AgentTaskCaptureInputWebView::installDragArea()
{
    if (dragArea_)
        dragArea_->removeFromSuperview();
    dragArea_ = std::make_shared<WindowDragAreaView>(platform::Rect{}, dragAreaDefaultHeight, dragAreaDefaultHeight);
    dragArea_->setAutoresizing({true, false});
    webView()->addSubview(dragArea_);
    setDragAreaHeight(dragAreaDefaultHeight);
}

void AgentTaskCaptureInputWebView::setDragAreaHeight(double height)
{
    if (!dragArea_)
        return;
    // Pinned to the top edge; the view's y grows upwards.
    const auto bounds = webView()->bounds();
    dragArea_->setFrame({{0, bounds.size.height - height}, {bounds.size.width, height}});
}

} // namespace nuvlo
