#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWebView.h"

#include <boost/json/object.hpp>

#include "App/AgentTaskCaptureInput/CaptureSnapshot.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"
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
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    auto& scripts = *configuration.userContentController;
    scripts.addUserScript({TranscriptionWebView::consoleForwardingScript(), platform::InjectionTime::atDocumentStart, true});
    scripts.addUserScript(
        {"document.documentElement.dataset.agentTaskCaptureEmbedded = 'true';", platform::InjectionTime::atDocumentStart, true});
    auto webView = FirstClickWebView::make({}, std::move(configuration));
    std::string root = options.trustedAssetRootPath
                           ? (std::filesystem::path(*options.trustedAssetRootPath) / assetFolderName).string()
                           : std::string();
    std::shared_ptr<AgentTaskCaptureInputWebView> host(
        new AgentTaskCaptureInputWebView(webView, std::move(options.backendPortProvider), std::move(root)));
    // Everything the view keeps holds the host weakly, so the panel alone owns it.
    std::weak_ptr<AgentTaskCaptureInputWebView> weak = host;
    webView->setOnFilesDropped([weak](const std::vector<std::string>& paths) {
        auto self = weak.lock();
        if (!self || !self->onFilesDropped)
            return;
        const auto dropped = self->onFilesDropped;
        dropped(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
    });
    const auto& view = host->webView();
    for (const char* name : {handlerName, logHandlerName})
        view->configuration().userContentController->addScriptMessageHandler(name, [weak](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->handleScriptMessage(message);
        });
    view->setNavigationHandler([weak](const platform::NavigationResult& result) {
        auto self = weak.lock();
        if (!self || result.kind != platform::NavigationResult::Kind::finished)
            return;
        AgentTaskCaptureLatencyTrace::shared().mark(AgentTaskCaptureLatencyTrace::Mark::navigationFinished);
        self->installDragArea();
    });
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    view->setAutoresizing({true, true});
    return host;
}

AgentTaskCaptureInputWebView::AgentTaskCaptureInputWebView(std::shared_ptr<FirstClickWebView> webView,
                                                           BackendPortProvider port, std::string root)
    : webView_(std::move(webView))
    , port_(std::move(port))
    , trustedPageRoot_(std::move(root))
{
}

AgentTaskCaptureInputWebView::~AgentTaskCaptureInputWebView() { tasks_.close(); }

const std::shared_ptr<platform::WebView>& AgentTaskCaptureInputWebView::webView() const { return webView_->webView(); }

void AgentTaskCaptureInputWebView::loadContent()
{
    if (trustedPageRoot_.empty())
        return;
    const std::filesystem::path folder(trustedPageRoot_);
    const auto page = folder / pagePath;
    if (platform::environment().fileSystem->fileExists(page))
        webView()->loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(folder.string()));
}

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

void AgentTaskCaptureInputWebView::handleScriptMessage(const platform::ScriptMessage& message)
{
    if (message.name != handlerName || !TrustedPageFrame::isTrustedMainFrame(message, trustedPageRoot_))
        return;
    auto parsed = CaptureInputMessage::parse(message.body);
    if (!parsed || parsed->type == CaptureInputMessage::Type::unknown)
        return;
    std::weak_ptr<AgentTaskCaptureInputWebView> weak = weak_from_this();
    tasks_.spawn("capture page message", [](std::weak_ptr<AgentTaskCaptureInputWebView> weak,
                                            CaptureInputMessage message) -> boost::asio::awaitable<void> {
        // Copies, and the host let go: a callback may tear the host down.
        const bool isReady = message.type == CaptureInputMessage::Type::captureInputReady;
        std::function<void()> ready;
        std::function<void(const CaptureInputMessage&)> handle;
        if (auto self = weak.lock()) {
            if (isReady)
                ready = self->onReactReady;
            else
                handle = self->onMessage;
        }
        if (isReady)
            AgentTaskCaptureLatencyTrace::shared().mark(AgentTaskCaptureLatencyTrace::Mark::reactReady);
        if (ready)
            ready();
        if (handle)
            handle(message);
        co_return;
    }(weak, std::move(*parsed)));
}

void AgentTaskCaptureInputWebView::tearDown()
{
    const auto& view = webView();
    for (const char* name : {handlerName, logHandlerName})
        view->configuration().userContentController->removeScriptMessageHandler(name);
    view->setNavigationHandler({});
    webView_->setOnFilesDropped({});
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
