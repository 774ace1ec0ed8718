#include "App/Board/NuvloBoardWebView.h"

#include <fmt/format.h>

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/Board/DetachedNuvloBoardTabWindowManager.h"
#include "App/Board/NuvloBoardFiles.h"
#include "App/Board/NuvloBoardNativeTabWindowRegistry.h"
#include "App/Board/NuvloBoardPreviews.h"
#include "App/Board/NuvloBoardSurfaces.h"
#include "App/Board/NuvloBoardVoiceCapture.h"
#include "App/Conversation/DetachedConversationThreadWindowManager.h"
#include "App/Onboarding/SetupPageHost.h"
#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Bitmap.h"
#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Platform/Workspace.h"
#include "Platform/JSON/StringMember.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Base64.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PageClipboard.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

namespace {

constexpr auto boardPortRetryInterval = std::chrono::milliseconds(100);

const char* boardPagePathFor(NuvloBoardWebViewEntryPage page)
{
    return page == NuvloBoardWebViewEntryPage::nuvloBoard ? NuvloBoardWebView::boardPagePath
                                                          : NuvloBoardWebView::conversationPagePath;
}

boost::json::array boardTextArray(const std::vector<std::string>& texts) { return boost::json::array(texts.begin(), texts.end()); }

bool isBoardOriginType(std::string_view type)
{
    for (const char* known : {"todo", "todo_workspace", "scheduled_task", "meeting", "conversation"})
        if (type == known)
            return true;
    return false;
}

} // namespace

std::function<NuvloWebViewConfigurationFactory::Options()>& NuvloBoardWebView::hostOptions()
{
    static std::function<NuvloWebViewConfigurationFactory::Options()> options = WebViewBackendAccess::defaultOptions;
    return options;
}

std::shared_ptr<NuvloBoardWebView> NuvloBoardWebView::make(std::optional<std::string> detachedTabId,
                                                           NuvloBoardWebViewEntryPage entryPage,
                                                           std::optional<std::string> initialConversationId,
                                                           NuvloBoardConversationPresentation presentation)
{
    auto options = hostOptions()();
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    // Console lines come from every frame; they are only logged.
    configuration.userContentController->addUserScript(
        {SetupPageHost::consoleForwardingScript, platform::InjectionTime::atDocumentStart, false});
    // Starts empty: only the folders of files the trusted page names or is handed are served.
    auto inlinePreviews = LocalPreviewFileSchemeHandler::forInlinePreviews(AgentTaskResultPageServices::installed().client());
    configuration.urlSchemeHandlers[LocalPreviewFileSchemeHandler::inlinePreviewScheme] = inlinePreviews;
    auto webView = FirstClickWebView::make({}, std::move(configuration));
    std::shared_ptr<NuvloBoardWebView> host(new NuvloBoardWebView(
        std::move(webView), std::move(detachedTabId), entryPage, std::move(initialConversationId), presentation,
        std::move(options.backendPortProvider), std::move(options.trustedAssetRootPath)));
    host->install(std::move(inlinePreviews));
    return host;
}

NuvloBoardWebView::NuvloBoardWebView(std::shared_ptr<FirstClickWebView> webView, std::optional<std::string> detachedTabId,
                                     NuvloBoardWebViewEntryPage entryPage, std::optional<std::string> initialConversationId,
                                     NuvloBoardConversationPresentation presentation, BackendPortProvider port,
                                     std::optional<std::string> resourcesRoot)
    : webView_(std::move(webView))
    , detachedTabId_(std::move(detachedTabId))
    , entryPage_(entryPage)
    , initialConversationId_(std::move(initialConversationId))
    , presentation_(presentation)
    , port_(std::move(port))
    , resourcesRoot_(std::move(resourcesRoot))
    , trustedPageRoot_(resourcesRoot_ ? (std::filesystem::path(*resourcesRoot_) / assetFolderName).lexically_normal().string()
                                      : std::string())
{
}

NuvloBoardWebView::~NuvloBoardWebView()
{
    statusIconObserver_.cancel();
    if (voice_)
        voice_->release();
    tasks_.close();
}

const std::shared_ptr<platform::WebView>& NuvloBoardWebView::webView() const { return webView_->webView(); }

void NuvloBoardWebView::install(std::shared_ptr<LocalPreviewFileSchemeHandler> inlinePreviews)
{
    inlinePreviews_ = std::move(inlinePreviews);
    voice_ = std::make_unique<NuvloBoardVoiceCapture>(*this);
    files_ = std::make_unique<NuvloBoardFiles>(*this);
    previews_ = std::make_unique<NuvloBoardPreviews>(*this);
    surfaces_ = std::make_unique<NuvloBoardSurfaces>(*this);
    if (presentation_ == NuvloBoardConversationPresentation::global) {
        auto& threads = DetachedConversationThreadWindowManager::shared();
        detachedConversationIds_ = threads.openConversationIds();
        threads.addObserver(shared_from_this());
    }
    const auto& view = webView();
    std::weak_ptr<NuvloBoardWebView> weak = weak_from_this();
    // The content controller keeps only these forwarding handlers, never the host.
    for (const char* name : {handlerName, logHandlerName})
        view->configuration().userContentController->addScriptMessageHandler(name, [weak](const platform::ScriptMessage& message) {
            auto self = weak.lock();
            if (!self)
                return;
            self->tasks_.spawn("board page message",
                               [](std::weak_ptr<NuvloBoardWebView> weak, platform::ScriptMessage message) -> boost::asio::awaitable<void> {
                                   if (auto self = weak.lock())
                                       self->handleScriptMessage(message);
                                   co_return;
                               }(weak, message));
        });
    webView_->setOnFilesDropped([weak](const std::vector<std::string>& paths) {
        if (auto self = weak.lock())
            self->files_->filesDropped(paths);
    });
    webView_->setEmbeddedDragDestination([weak](const platform::DraggingInfo& info) -> std::shared_ptr<platform::View> {
        auto self = weak.lock();
        return self ? self->surfaces_->embeddedDragDestination(info) : nullptr;
    });
    if (const auto& notifications = platform::environment().notifications)
        statusIconObserver_ = notifications->addObserver(StatusBarItem::iconDidChangeNotification, [weak](const platform::Notification&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->tasks_.spawn("board status icon", [](std::weak_ptr<NuvloBoardWebView> weak) -> boost::asio::awaitable<void> {
                if (auto self = weak.lock())
                    self->emitCurrentStatusIcon();
                co_return;
            }(weak));
        });
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
}

void NuvloBoardWebView::installDragArea()
{
    const auto& view = webView();
    const auto bounds = view->bounds();
    const bool board = entryPage_ == NuvloBoardWebViewEntryPage::nuvloBoard;
    dragArea_ = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, bounds.size.height - dragAreaHeight}, {bounds.size.width, dragAreaHeight}}, board ? 84 : 109,
        board ? 76 : 0);
    dragArea_->setAutoresizing({true, false});
    view->addSubview(dragArea_);
}

void NuvloBoardWebView::loadContent()
{
    auto& log = DevLogger::shared();
    if (!resourcesRoot_) {
        log.error("[NuvloBoardWebView] Missing bundle resource URL", logContext);
        return;
    }
    const std::filesystem::path folder(trustedPageRoot_);
    const auto page = folder / boardPagePathFor(entryPage_);
    if (!platform::environment().fileSystem->fileExists(page)) {
        log.error("[NuvloBoardWebView] HTML file not found at " + page.string(), logContext);
        return;
    }
    webView()->loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(folder.string()));
}

void NuvloBoardWebView::emitBridgeCallback(std::string_view name, const boost::json::object& payload)
{
    const boost::json::value value(payload);
    if (!isPageSerializable(value))
        return;
    std::string text;
    try {
        text = json::write(value);
    } catch (const json::EncodingError&) {
        return;
    }
    auto script = fmt::format("window.nuvloBoardBridge && window.nuvloBoardBridge.{0} && window.nuvloBoardBridge.{0}({1});",
                              name, text);
    tasks_.spawn("board page call", [](std::shared_ptr<platform::WebView> view, std::string script) -> boost::asio::awaitable<void> {
        try {
            co_await evaluateInPage(std::move(view), std::move(script));
        } catch (const std::exception&) {
            // The page's own failures are not the host's to handle.
        }
    }(webView(), std::move(script)));
}

void NuvloBoardWebView::handleScriptMessage(const platform::ScriptMessage& message)
{
    if (message.name == logHandlerName) {
        handleLogMessage(message.body);
        return;
    }
    if (message.name != handlerName || trustedPageRoot_.empty() ||
        !TrustedPageFrame::isTrustedMainFrame(message, trustedPageRoot_) || !message.body.is_object())
        return;
    handleMessage(message.body.get_object());
}

void NuvloBoardWebView::handleLogMessage(const boost::json::value& body)
{
    if (!body.is_object())
        return;
    const auto& fields = body.get_object();
    for (const auto& field : fields)
        if (!field.value().is_string())
            return;
    const auto* level = fields.if_contains("level");
    const auto* message = fields.if_contains("message");
    DevLogger::shared().info(fmt::format("[NuvloBoard JS {}] {}", level ? std::string_view(level->get_string()) : "log",
                                         message ? std::string_view(message->get_string()) : ""),
                             logContext);
}

void NuvloBoardWebView::handleMessage(const boost::json::object& body)
{
    const auto* kind = body.if_contains("type");
    if (!kind || !kind->is_string())
        return;
    const std::string type(kind->get_string());
    if (handleWindowMessage(type) || handleTabMessage(type, body) || handleLinkMessage(type, body) ||
        files_->handle(type, body) || voice_->handle(type, body) || surfaces_->handle(type, body) ||
        previews_->handle(type, body))
        return;
    DevLogger::shared().info("[NuvloBoardWebView] Unknown bridge type: " + type, logContext);
}

bool NuvloBoardWebView::handleWindowMessage(std::string_view type)
{
    auto call = [](const std::function<void()>& callback) {
        if (const auto copy = callback)
            copy();
    };
    if (type == "nuvloBoardReady") {
        tasks_.spawn("board page port", sendInitWhenPortReady(weak_from_this()));
    } else if (type == "nuvloBoardThemeApplied") {
        if (!std::exchange(hasDeliveredThemeReady_, true))
            call(onReady);
    } else if (type == "requestWindowClose") {
        call(onClose);
    } else if (type == "requestWindowMinimize") {
        call(onMinimize);
    } else if (type == "requestWindowCollapse") {
        call(onCollapseRequested);
    } else if (type == "requestWindowExpand") {
        call(onExpandRequested);
    } else {
        return false;
    }
    return true;
}

bool NuvloBoardWebView::handleTabMessage(std::string_view type, const boost::json::object& body)
{
    const auto text = [&](const char* key) { return json::stringMember(body, key); };
    const auto nonEmpty = [&](const char* key) {
        auto value = text(key);
        return value && !value->empty() ? value : std::nullopt;
    };
    if (type == "openConversationThreadWindow") {
        if (const auto id = nonEmpty("conversationId"))
            DetachedConversationThreadWindowManager::shared().open(*id, hostWindow.lock());
    } else if (type == "detachNuvloBoardTab" || type == "bringNuvloBoardTabToFront") {
        const auto tabId = text("tabId");
        if (!tabId || !DetachedNuvloBoardTabWindowManager::boardWindowTabIds().contains(*tabId)) {
            DevLogger::shared().error(fmt::format("[NuvloBoardWebView] Rejected {} for unrecognized tabId", type), logContext);
            return true;
        }
        if (const auto callback = type == "detachNuvloBoardTab" ? onDetachTab : onBringTabToFront)
            callback(*tabId);
    } else if (type == "openNativeNuvloBoardTabWindow") {
        if (const auto tabId = text("tabId"))
            NuvloBoardNativeTabWindowRegistry::open(*tabId);
        else
            DevLogger::shared().error("[NuvloBoardWebView] Missing tabId for openNativeNuvloBoardTabWindow", logContext);
    } else if (type == "openMeetingWorkspace") {
        const auto id = nonEmpty("meetingId");
        if (const auto callback = onOpenMeetingWorkspace; id && callback)
            callback(*id);
    } else {
        return false;
    }
    return true;
}

bool NuvloBoardWebView::handleLinkMessage(std::string_view type, const boost::json::object& body)
{
    if (type == "openExternalUrl") {
        const auto url = json::stringMember(body, "url");
        if (url && BridgeOpenPolicy::externalURLAction(*url) == BridgeOpenPolicy::ExternalURLAction::openExternally)
            platform::environment().workspace->openURL(*url);
    } else if (type == "copyToClipboard" || type == "copyRichTextToClipboard") {
        if (const auto text = json::stringMember(body, "text"))
            copyPageTextToPasteboard(*text, type == "copyRichTextToClipboard");
    } else {
        return false;
    }
    return true;
}

boost::asio::awaitable<void> NuvloBoardWebView::sendInitWhenPortReady(std::weak_ptr<NuvloBoardWebView> weak)
{
    for (int attempt = 0;; ++attempt) {
        {
            auto self = weak.lock();
            if (!self)
                co_return;
            // Only a port the backend's tokens may go to; any other counts as none yet.
            const auto port = self->port_ ? self->port_() : BackendPort{};
            if (port.trusted && port.number >= 1) {
                self->sendInit(port.number);
                co_return;
            }
            if (attempt >= maxPortRetries) {
                DevLogger::shared().error("[NuvloBoardWebView] API port unavailable", logContext);
                co_return;
            }
        }
        if (!co_await runtime::sleepFor(boardPortRetryInterval))
            co_return;
    }
}

void NuvloBoardWebView::sendInit(std::int64_t port)
{
    boost::json::object payload{{"apiBaseUrl", fmt::format("http://127.0.0.1:{}", port)},
                                {"theme", AestheticWebPayload::themePayload()},
                                {"fonts", AestheticWebPayload::fontPayload()}};
    if (initialConversationId_)
        payload["initialConversationId"] = *initialConversationId_;
    payload["conversationPresentation"] = rawValue(presentation_);
    if (detachedTabId_)
        payload["detachedTabId"] = *detachedTabId_;
    emitBridgeCallback("onInit", payload);
    bridgeInitialized_ = true;
    emitBridgeCallback("onDetachedBoardTabsChanged", {{"detachedTabIds", boardTextArray(detachedTabIds)}});
    emitBridgeCallback("onDetachedConversationsChanged", {{"conversationIds", boardTextArray(detachedConversationIds_)}});
    if (auto navigation = std::exchange(pendingOriginNavigation_, std::nullopt))
        emitBridgeCallback("onNavigateToAgentTaskOrigin", {{"originType", navigation->first}, {"originId", navigation->second}});
    if (std::exchange(pendingConversationComposerFocus_, false))
        emitBridgeCallback("onFocusConversationComposer", {});
    emitCurrentStatusIcon();
}

bool NuvloBoardWebView::navigateToAgentTaskOrigin(const std::string& originType, const std::string& originId)
{
    if (!isBoardOriginType(originType) || isBlank(originId)) {
        DevLogger::shared().error("[NuvloBoardWebView] Rejected invalid Agent Task origin navigation", logContext);
        return false;
    }
    if (bridgeInitialized_)
        emitBridgeCallback("onNavigateToAgentTaskOrigin", {{"originType", originType}, {"originId", originId}});
    else
        pendingOriginNavigation_ = std::pair(originType, originId);
    return true;
}

void NuvloBoardWebView::focusConversationComposer()
{
    if (const auto window = hostWindow.lock())
        window->makeFirstResponder(webView());
    if (bridgeInitialized_)
        emitBridgeCallback("onFocusConversationComposer", {});
    else
        pendingConversationComposerFocus_ = true;
}

void NuvloBoardWebView::emitThemeChanged()
{
    emitBridgeCallback("onThemeChanged",
                       {{"theme", AestheticWebPayload::themePayload()}, {"fonts", AestheticWebPayload::fontPayload()}});
}

void NuvloBoardWebView::updateDetachedConversations(const std::vector<std::string>& conversationIds)
{
    detachedConversationIds_ = conversationIds;
    if (bridgeInitialized_)
        emitBridgeCallback("onDetachedConversationsChanged", {{"conversationIds", boardTextArray(conversationIds)}});
}

void NuvloBoardWebView::emitCurrentStatusIcon()
{
    const auto delegate = AppDelegate::current();
    if (!delegate || !delegate->statusBarManager)
        return;
    auto image = StatusBarItem::findIcon(delegate->statusBarManager->statusBarItem.currentIconResourceName());
    if (!image)
        return;
    const auto bitmap = platform::Bitmap::decode(std::move(image->data));
    const auto png = bitmap ? bitmap->pngImage() : std::nullopt;
    if (!png || png->data.empty())
        return;
    emitBridgeCallback("onStatusIconChanged", {{"dataUrl", "data:image/png;base64," + base64Encoded(png->data)}});
}

void NuvloBoardWebView::tearDown()
{
    previews_->tearDown();
    DetachedConversationThreadWindowManager::shared().removeObserver(*this);
    surfaces_->tearDown();
    // A closed board keeps no microphone; the gone page hears nothing more of its capture.
    voice_->release();
}

} // namespace nuvlo
