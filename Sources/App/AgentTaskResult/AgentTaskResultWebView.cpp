#include "App/AgentTaskResult/AgentTaskResultWebView.h"

#include <fmt/format.h>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/ArtifactPreviews/ArtifactPreviewBridgeMessages.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/WebView.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/DateDisplayPreferenceStore.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

namespace {

constexpr auto resultPagePortPollInterval = std::chrono::milliseconds(100);
constexpr auto resultPageInitResendInterval = std::chrono::milliseconds(350);
constexpr auto resultPageFadeInDuration = std::chrono::milliseconds(250);
constexpr auto resultPageValidationRetryInterval = std::chrono::milliseconds(100);
constexpr int resultPageValidationMaxAttempts = 101;
constexpr double resultDragLeadingWidth = 120;
constexpr double resultDragTrailingWidth = 136;

boost::json::array resultPagePathArray(const std::vector<std::filesystem::path>& paths)
{
    boost::json::array array;
    for (const auto& path : paths)
        array.emplace_back(path.string());
    return array;
}

} // namespace

std::function<NuvloWebViewConfigurationFactory::Options()>& AgentTaskResultWebView::hostOptions()
{
    static std::function<NuvloWebViewConfigurationFactory::Options()> options = WebViewBackendAccess::defaultOptions;
    return options;
}

std::shared_ptr<AgentTaskResultWebView> AgentTaskResultWebView::make() { return make(hostOptions()()); }

std::shared_ptr<AgentTaskResultWebView> AgentTaskResultWebView::make(NuvloWebViewConfigurationFactory::Options options)
{
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    auto inlinePreviews = LocalPreviewFileSchemeHandler::forInlinePreviews(AgentTaskResultPageServices::installed().client());
    configuration.urlSchemeHandlers[LocalPreviewFileSchemeHandler::inlinePreviewScheme] = inlinePreviews;
    configuration.userContentController->addUserScript(
        {TranscriptionWebView::consoleForwardingScript(), platform::InjectionTime::atDocumentStart, false});
    auto webView = FirstClickWebView::make({}, std::move(configuration));
    std::string root = options.trustedAssetRootPath
                           ? (std::filesystem::path(*options.trustedAssetRootPath) / assetFolderName).string()
                           : std::string();
    std::shared_ptr<AgentTaskResultWebView> host(
        new AgentTaskResultWebView(std::move(webView), std::move(options.backendPortProvider), std::move(root)));
    host->inlinePreviews_ = std::move(inlinePreviews);
    host->install();
    return host;
}

AgentTaskResultWebView::AgentTaskResultWebView(std::shared_ptr<FirstClickWebView> webView, BackendPortProvider port,
                                               std::string trustedPageRoot)
    : webView_(std::move(webView))
    , port_(std::move(port))
    , trustedPageRoot_(std::move(trustedPageRoot))
    , initDelivery_([this](const boost::json::value& payload) {
        // An acknowledged page gets no re-send, not even the one already due.
        if (!initDelivery_.hasReceivedReadyAck())
            callJS("window.nuvloAgentTask?.onInit", {payload});
    })
{
}

AgentTaskResultWebView::~AgentTaskResultWebView() { tasks_.close(); }

const std::shared_ptr<platform::WebView>& AgentTaskResultWebView::webView() const { return webView_->webView(); }

void AgentTaskResultWebView::install()
{
    const auto& view = webView();
    std::weak_ptr<AgentTaskResultWebView> weak = weak_from_this();
    // The content controller keeps only these forwarding handlers, never the host.
    for (const char* name : {handlerName, logHandlerName})
        view->configuration().userContentController->addScriptMessageHandler(name, [weak](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->handleScriptMessage(message);
        });
    view->setNavigationStartHandler([weak] {
        if (auto self = weak.lock()) {
            self->initDelivery_.navigationStarted();
            ++self->handshakeGeneration_;
        }
    });
    view->setNavigationHandler([weak](const platform::NavigationResult& result) {
        auto self = weak.lock();
        if (self && result.kind == platform::NavigationResult::Kind::finished)
            self->navigationFinished();
    });
    view->setNavigationPolicyDecider([weak](const platform::NavigationAction& action) {
        auto self = weak.lock();
        return self ? self->decidePolicy(action) : platform::NavigationPolicy::allow;
    });
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    view->setAutoresizing({true, true});
    if (const auto& make = AgentTaskResultPageServices::installed().makeFilePreviews)
        filePreviews_ = make(
            [weak](const std::string& event, boost::json::value payload) {
                if (auto self = weak.lock())
                    self->callPage(event, {std::move(payload)});
            },
            [weak]() -> std::shared_ptr<platform::View> {
                auto self = weak.lock();
                return self ? std::static_pointer_cast<platform::View>(self->webView()) : std::make_shared<platform::View>();
            });
    previewMessages_ = std::make_unique<ArtifactPreviewBridgeMessages>(
        [weak]() -> AgentTaskResultPageServices::FilePreviews* {
            auto self = weak.lock();
            return self ? self->filePreviews_.get() : nullptr;
        },
        *inlinePreviews_,
        [weak](const std::string& event, boost::json::value payload) {
            if (auto self = weak.lock())
                self->callPage(event, {std::move(payload)});
        },
        true);
    webView_->setOnFilesDropped([weak](const std::vector<std::string>& paths) {
        auto self = weak.lock();
        if (!self)
            return;
        if (const auto sink = self->followUpCaptureDropSink; sink && sink(paths))
            return;
        self->handFilesToPage(boost::json::array(paths.begin(), paths.end()));
    });
}

void AgentTaskResultWebView::prepareEmbeddedPresentation()
{
    isEmbedded_ = true;
    auto& content = *webView()->configuration().userContentController;
    content.addUserScript({"document.documentElement.dataset.agentTaskEmbedded = 'true';"});
    content.addUserScript({"window.nuvloBlueprintReveal = false;"});
}

void AgentTaskResultWebView::installDragArea()
{
    const auto& view = webView();
    const auto bounds = view->bounds();
    dragArea_ = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, bounds.size.height - dragAreaHeight}, {bounds.size.width, dragAreaHeight}},
        resultDragLeadingWidth, resultDragTrailingWidth);
    dragArea_->setAutoresizing({true, false});
    dragArea_->setOnDoubleClick(onDragAreaDoubleClick_);
    view->addSubview(dragArea_);
}

void AgentTaskResultWebView::setOnDragAreaDoubleClick(std::function<void()> action)
{
    onDragAreaDoubleClick_ = std::move(action);
    if (dragArea_)
        dragArea_->setOnDoubleClick(onDragAreaDoubleClick_);
}

void AgentTaskResultWebView::updateDragAreaHeight(double height)
{
    if (!dragArea_ || !PageGivenSize::lengthWithin(height, webView()->bounds().size.height))
        return;
    auto frame = dragArea_->frame();
    if (frame.size.height == height)
        return;
    // Pinned to the top: the web view's coordinates grow upwards.
    const double top = frame.maxY();
    dragArea_->setFrame({{frame.minX(), top - height}, {frame.size.width, height}});
}

void AgentTaskResultWebView::updateDragAreaGeometry(double height,
                                                    const std::vector<std::pair<double, double>>& interactiveRanges)
{
    updateDragAreaHeight(height);
    if (!dragArea_)
        return;
    std::vector<WindowDragAreaView::Range> kept;
    for (const auto& [start, end] : interactiveRanges)
        if (start >= 0 && start < end)
            kept.emplace_back(start, end);
    dragArea_->setInteractiveRanges(std::move(kept));
}

void AgentTaskResultWebView::loadContent()
{
    if (trustedPageRoot_.empty())
        return;
    const std::filesystem::path folder(trustedPageRoot_);
    const auto page = folder / pagePath;
    if (!platform::environment().fileSystem->fileExists(page))
        return;
    webView()->loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(folder.string()));
}

void AgentTaskResultWebView::navigationFinished()
{
    if (isTornDown_)
        return;
    if (confirmations_)
        confirmations_->denyAll();
    restartHandshake();
}

void AgentTaskResultWebView::restartHandshake()
{
    if (isTornDown_)
        return;
    initDelivery_.navigationStarted();
    const auto generation = ++handshakeGeneration_;
    spawn("result page port", awaitPort(weak_from_this(), generation));
}

boost::asio::awaitable<void> AgentTaskResultWebView::awaitPort(std::weak_ptr<AgentTaskResultWebView> weak,
                                                               std::uint64_t generation)
{
    for (int attempt = 0;; ++attempt) {
        {
            auto self = weak.lock();
            if (!self || self->handshakeGeneration_ != generation || self->hasReceivedReadyAck())
                co_return;
            // Only a port the backend's tokens may go to; any other counts as none yet.
            const auto port = self->port_ ? self->port_() : BackendPort{};
            if (port.trusted && port.number >= 1) {
                self->sendInit(port.number);
                co_return;
            }
            if (attempt >= maxPortAttempts)
                co_return;
        }
        if (!co_await runtime::sleepFor(resultPagePortPollInterval))
            co_return;
    }
}

boost::json::object AgentTaskResultWebView::initPayload(std::int64_t port) const
{
    const bool absolute = DateDisplayPreferenceStore::shared().style().get() == DateDisplayStyle::absolute;
    boost::json::object payload{{"wsUrl", fmt::format("ws://localhost:{}/ws", port)},
                                {"port", port},
                                {"theme", AestheticWebPayload::themePayload()},
                                {"fonts", AestheticWebPayload::fontPayload()},
                                {"initiallyProcessing", initiallyProcessing},
                                {"initialSidebarExpanded", initialSidebarExpanded},
                                {"dateDisplayStyle", absolute ? "absolute" : "relative"},
                                {"taskChainExpansion", AestheticSystem::user().agentTaskChainExpansion},
                                {"embedded", isEmbedded_}};
    if (initialAgentTaskId)
        payload["initialAgentTaskId"] = *initialAgentTaskId;
    if (initialAgentTask)
        payload["initialAgentTask"] = *initialAgentTask;
    if (!initialReferencePaths.empty())
        payload["initialReferencePaths"] = resultPagePathArray(initialReferencePaths);
    if (detachedRootTaskId)
        payload["detachedRootTaskId"] = *detachedRootTaskId;
    return payload;
}

void AgentTaskResultWebView::sendInit(std::int64_t port)
{
    initDelivery_.send(initPayload(port), maxInitAckRetries, resultPageInitResendInterval);
    // Hosts that start the page transparent reveal it once it has something to show.
    webView()->animateAlpha(1, resultPageFadeInDuration, platform::AnimationTiming::easeIn);
}

void AgentTaskResultWebView::markReadyFromReact()
{
    if (!initDelivery_.acknowledgeReady())
        return;
    if (const auto ready = onReady)
        ready();
}

void AgentTaskResultWebView::callJS(std::string_view function, std::vector<boost::json::value> args)
{
    boost::json::object arguments;
    std::string script(function);
    script += '(';
    for (std::size_t index = 0; index < args.size(); ++index) {
        if (!isPageSerializable(args[index]))
            return;
        const auto key = fmt::format("arg{}", index);
        script += (index ? ", " : "") + key;
        arguments[key] = std::move(args[index]);
    }
    script += ");";
    auto call = [](std::shared_ptr<platform::WebView> view, std::string body,
                   boost::json::object values) -> boost::asio::awaitable<void> {
        try {
            co_await callAsyncInPage(std::move(view), std::move(body), std::move(values));
        } catch (const std::exception&) {
            // The page's own failures are not the host's to handle.
        }
    };
    spawn("result page call", call(webView(), std::move(script), std::move(arguments)));
}

void AgentTaskResultWebView::callPage(std::string_view member, std::vector<boost::json::value> args)
{
    callJS(fmt::format("window.nuvloAgentTask.{}", member), std::move(args));
}

void AgentTaskResultWebView::sendRegisterAndSelectAgent(const std::string& agentTaskId,
                                                        const std::optional<std::string>& rootTaskId,
                                                        const std::optional<std::string>& previousTaskId,
                                                        const std::vector<std::filesystem::path>& referencePaths)
{
    boost::json::object payload{{"agentTaskId", agentTaskId}};
    if (rootTaskId)
        payload["rootTaskId"] = *rootTaskId;
    if (previousTaskId)
        payload["previousTaskId"] = *previousTaskId;
    if (!referencePaths.empty())
        payload["referencePaths"] = resultPagePathArray(referencePaths);
    for (const auto& path : referencePaths)
        inlinePreviews_->grantFolderOf(path);
    callPage("onRegisterNewAgent", {std::move(payload)});
}

void AgentTaskResultWebView::callValidationJS(const std::string& member, boost::json::value argument)
{
    std::string argumentText;
    try {
        argumentText = json::write(argument);
    } catch (const json::EncodingError&) {
        return;
    }
    const auto name = json::write(boost::json::value(member));
    auto script = fmt::format("(function () {{ var bridge = window.nuvloAgentTask; "
                              "if (!bridge || typeof bridge[{0}] !== 'function') {{ return false; }} "
                              "bridge[{0}]({1}); return true; }})()",
                              name, argumentText);
    spawn("result page validation call " + member, retryValidationCall(weak_from_this(), std::move(script)));
}

boost::asio::awaitable<void> AgentTaskResultWebView::retryValidationCall(std::weak_ptr<AgentTaskResultWebView> weak,
                                                                         std::string script)
{
    for (int attempt = 1;; ++attempt) {
        std::shared_ptr<platform::WebView> view;
        if (auto self = weak.lock())
            view = self->webView();
        if (!view)
            co_return;
        bool delivered = false;
        try {
            const auto text = script;
            const auto result = co_await evaluateInPage(std::move(view), text);
            delivered = result.is_bool() && result.get_bool();
        } catch (const std::exception&) {
            // Not there yet: the page's bridge object or member may still be coming.
        }
        if (delivered || attempt >= resultPageValidationMaxAttempts)
            co_return;
        if (!co_await runtime::sleepFor(resultPageValidationRetryInterval))
            co_return;
    }
}

void AgentTaskResultWebView::sendFocusValidationRun(const std::string& requestId, const std::string& runId)
{
    callValidationJS("onFocusValidationRun", boost::json::object{{"requestId", requestId}, {"runId", runId}});
}

void AgentTaskResultWebView::routeFileDropsToFollowUpCapture(
    std::function<std::shared_ptr<AgentTaskCaptureViewModel>()> activeCapture)
{
    auto recording = [activeCapture]() -> std::shared_ptr<AgentTaskCaptureViewModel> {
        auto model = activeCapture ? activeCapture() : nullptr;
        return model && model->isCapturing.get() && !model->hasCompleted ? model : nullptr;
    };
    followUpCaptureDropSink = [recording](const std::vector<std::string>& paths) {
        const auto model = recording();
        if (!model)
            return false;
        model->addReferencePaths(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
        return true;
    };
    onRemoveFollowUpCaptureReference = [recording](std::int64_t index) {
        if (const auto model = recording())
            model->removeReferencePath(index);
    };
}

runtime::Subscription AgentTaskResultWebView::mirrorFollowUpCaptureReferences(AgentTaskCaptureViewModel& model)
{
    std::weak_ptr<AgentTaskResultWebView> weak = weak_from_this();
    return model.referencePaths.subscribe([weak](const std::vector<std::filesystem::path>& paths) {
        auto self = weak.lock();
        if (!self)
            return;
        for (const auto& path : paths)
            self->inlinePreviews_->grantFolderOf(path);
        self->callPage("onFollowUpCaptureReferencesChanged", {resultPagePathArray(paths)});
    });
}

platform::NavigationPolicy AgentTaskResultWebView::decidePolicy(const platform::NavigationAction& action) const
{
    // Outside links open only through the page's own request.
    const auto scheme = action.url.substr(0, action.url.find(':'));
    const bool web = action.url.find(':') != std::string::npos && (scheme == "http" || scheme == "https");
    return action.type == platform::NavigationAction::Type::linkActivated && web ? platform::NavigationPolicy::cancel
                                                                                 : platform::NavigationPolicy::allow;
}

void AgentTaskResultWebView::tearDown()
{
    if (confirmations_)
        confirmations_->denyAll();
    if (filePreviews_)
        filePreviews_->tearDown();
    isTornDown_ = true;
    ++handshakeGeneration_;
    initDelivery_.stop();
    initDelivery_.acknowledgeReady();
    const auto& view = webView();
    view->setNavigationHandler({});
    view->setNavigationStartHandler({});
    view->setNavigationPolicyDecider({});
    auto& content = *view->configuration().userContentController;
    content.removeScriptMessageHandler(handlerName);
    content.removeScriptMessageHandler(logHandlerName);
}

void AgentTaskResultWebView::spawn(std::string name, boost::asio::awaitable<void> task)
{
    tasks_.spawn(std::move(name), std::move(task));
}

} // namespace nuvlo
