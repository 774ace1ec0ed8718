#include "App/ArtifactPreviews/AgentTaskFilePreviewWindowHost.h"

#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/ArtifactPreviews/NativeArtifactFilePreviewCoordinator.h"
#include "App/ArtifactPreviews/PreviewConsoleForwarder.h"
#include "App/ArtifactPreviews/StandalonePreviewWindow.h"
#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Platform/Workspace.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/FilePathUtility.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

std::shared_ptr<AgentTaskFilePreviewWindowHost>
AgentTaskFilePreviewWindowHost::make(std::string path, std::optional<std::string> agentTaskId,
                                     std::optional<std::string> rootTaskId, APIClient& client, BackendPortProvider port,
                                     const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<AgentTaskFilePreviewWindowHost> host(new AgentTaskFilePreviewWindowHost(
        std::move(path), std::move(agentTaskId), std::move(rootTaskId), std::move(port)));
    host->inlinePreviews_ = LocalPreviewFileSchemeHandler::forInlinePreviews(client);
    host->inlinePreviews_->grantFolderOf(host->initialPath_);
    auto* raw = host.get();
    BundledPageHost::Page page{std::string(handlerName), assetFolderName, pagePath,
                               [raw](platform::WebViewConfiguration& configuration) { raw->configure(configuration); }};
    host->page_ = BundledPageHost::make(std::move(page), options, host);
    std::weak_ptr<AgentTaskFilePreviewWindowHost> weak = host;
    host->previews_ = std::make_shared<NativeArtifactFilePreviewCoordinator>(
        [weak](const std::string& event, boost::json::object payload) {
            if (auto self = weak.lock())
                self->call("window.nuvloAgentTask." + event, {std::move(payload)});
        },
        [weak]() -> std::shared_ptr<platform::View> {
            const auto self = weak.lock();
            return self ? self->webView() : nullptr;
        },
        NativeArtifactFilePreviewCoordinator::Surface::window);
    return host;
}

AgentTaskFilePreviewWindowHost::AgentTaskFilePreviewWindowHost(std::string path, std::optional<std::string> agentTaskId,
                                                               std::optional<std::string> rootTaskId, BackendPortProvider port)
    : initialPath_(std::move(path))
    , agentTaskId_(std::move(agentTaskId))
    , rootTaskId_(std::move(rootTaskId))
    , port_(std::move(port))
    , initDelivery_([this](const boost::json::value& payload) { call("window.nuvloAgentTask.onFilePreviewInit", {payload}); })
{
}

AgentTaskFilePreviewWindowHost::~AgentTaskFilePreviewWindowHost() = default;

const std::shared_ptr<platform::WebView>& AgentTaskFilePreviewWindowHost::webView() const { return page_->webView(); }

void AgentTaskFilePreviewWindowHost::configure(platform::WebViewConfiguration& configuration)
{
    configuration.urlSchemeHandlers[LocalPreviewFileSchemeHandler::inlinePreviewScheme] = inlinePreviews_;
    configuration.userContentController->addUserScript(
        {PreviewConsoleForwarder::scriptSource(false), platform::InjectionTime::atDocumentStart, false});
    // The page's console lines are taken and dropped, from any frame.
    configuration.userContentController->addScriptMessageHandler(std::string(logHandlerName),
                                                                 [](const platform::ScriptMessage&) {});
}

void AgentTaskFilePreviewWindowHost::show()
{
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    auto [window, dragArea] =
        StandalonePreviewWindow::make({880, 680}, {400, 300}, std::filesystem::path(initialPath_).filename().string(), webView());
    dragAreaView_ = std::move(dragArea);
    windowEvents_ = window->observe([weak = weak_from_this()](platform::WindowEvent event) {
        if (const auto self = weak.lock(); self && event == platform::WindowEvent::didResize)
            self->updatePDFFrame();
    });
    // Every close, the quit's included, ends the page through the one window host.
    host_.open(window, [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->windowWillClose();
    });
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    window_ = std::move(window);
    page_->loadPage();
    window_->makeKeyAndOrderFront();
}

void AgentTaskFilePreviewWindowHost::refreshAppearance()
{
    if (initDelivery_.hasReceivedReadyAck())
        call("window.nuvloAgentTask.onThemeChanged", {AestheticWebPayload::previewThemePayload(), AestheticWebPayload::fontPayload()});
}

void AgentTaskFilePreviewWindowHost::handleNavigation(const platform::NavigationResult& result)
{
    if (result.kind == platform::NavigationResult::Kind::finished && !initDelivery_.hasReceivedReadyAck())
        initDelivery_.send(initPayload(), maxInitAttempts - 1, initRetryInterval);
}

boost::json::object AgentTaskFilePreviewWindowHost::initPayload() const
{
    boost::json::object payload{{"path", initialPath_},
                                {"port", port_ ? port_().number : 0},
                                {"theme", AestheticWebPayload::previewThemePayload()},
                                {"fonts", AestheticWebPayload::fontPayload()}};
    if (agentTaskId_ && !agentTaskId_->empty())
        payload["agentTaskId"] = *agentTaskId_;
    if (rootTaskId_ && !rootTaskId_->empty())
        payload["rootTaskId"] = *rootTaskId_;
    return payload;
}

void AgentTaskFilePreviewWindowHost::call(std::string_view function, std::vector<boost::json::value> args)
{
    callNuvloFunction(webView(), function, args);
}

void AgentTaskFilePreviewWindowHost::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto type = object ? json::stringMember(*object, "type") : std::nullopt;
    if (!type)
        return;
    if (*type == "previewFile") {
        handlePreviewRequest(*object);
    } else if (*type == "clearFilePreview") {
        if (const auto requestId = json::stringMember(*object, "requestId"); requestId && !requestId->empty())
            previews_->clearActiveFilePreview(*requestId);
    } else if (*type == "filePreviewChromeHeight") {
        const auto height = json::numberMember(*object, "height");
        if (height && PageGivenSize::lengthWithin(*height, webView()->bounds().size.height)) {
            chromeHeight_ = *height;
            updatePDFFrame();
        }
    } else if (*type == "minimizeWidget") {
        if (window_)
            window_->miniaturize();
    } else if (*type == "closeWidget") {
        if (window_)
            window_->close();
    } else {
        handleOpenRequest(*type, *object);
    }
}

void AgentTaskFilePreviewWindowHost::handlePreviewRequest(const boost::json::object& body)
{
    // Not even the offer already due goes out once the page has asked.
    initDelivery_.acknowledgeReady();
    initDelivery_.stop();
    const auto requestId = json::stringMember(body, "requestId");
    const auto path = json::stringMember(body, "path");
    if (!requestId || !path)
        return;
    const auto resolved = FilePathUtility::resolveBridgeArtifactPath(*path);
    if (!resolved)
        return previews_->rejectFilePreviewRequest(*requestId, path);
    inlinePreviews_->grantFolderOf(FilePathUtility::convertToUnixPath(*resolved));
    previews_->handleFilePreviewRequest(*requestId, *resolved);
    // The page reserves no frame for a PDF: the window places it below the header.
    updatePDFFrame();
}

void AgentTaskFilePreviewWindowHost::handleOpenRequest(std::string_view type, const boost::json::object& body)
{
    if (type == "openExternalUrl") {
        if (const auto url = json::stringMember(body, "url"))
            BridgeOpenPolicy::openExternalURL(*url);
        return;
    }
    const auto path = json::stringMember(body, "path");
    if (!path)
        return;
    const auto normalised = FilePathUtility::convertToUnixPath(*path);
    auto& environment = platform::environment();
    if (type == "openFile")
        BridgeOpenPolicy::openLocalFile(FileURL::fromPath(normalised), *environment.workspace, *environment.fileSystem);
    else if (type == "openContainingFolder")
        environment.workspace->revealInFileViewer({normalised});
}

void AgentTaskFilePreviewWindowHost::updatePDFFrame()
{
    const auto& requestId = previews_->activeInlinePDFRequestId();
    if (!requestId)
        return;
    const auto bounds = webView()->bounds();
    const double width = bounds.size.width - 2 * previewWindowInset;
    const double height = bounds.size.height - chromeHeight_ - previewWindowInset;
    if (width > 0 && height > 0) {
        const double y = webView()->isFlipped() ? chromeHeight_ : previewWindowInset;
        previews_->presentInlinePDFPreview(*requestId, {{previewWindowInset, y}, {width, height}});
    } else {
        previews_->hideInlineNativePreview(*requestId);
    }
}

void AgentTaskFilePreviewWindowHost::windowWillClose()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    webView()->configuration().userContentController->removeScriptMessageHandler(std::string(logHandlerName));
    page_->detach();
    previews_->tearDown();
    initDelivery_.stop();
    if (keyboardShortcuts_)
        keyboardShortcuts_->cleanup();
    windowEvents_.cancel();
    if (auto close = std::move(onClose))
        close();
}

} // namespace nuvlo
