#include "App/ArtifactPreviews/AgentTaskLocalWebPreviewWindowHost.h"

#include <algorithm>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/url/encode.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/rfc/pchars.hpp>

#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/ArtifactPreviews/PreviewConsoleForwarder.h"
#include "App/ArtifactPreviews/StandalonePreviewWindow.h"
#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/Transcription/PageProtocol.h"
#include "App/Validation/ValidationFixtureCommands.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/ISO8601.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIError.h"
#include "Services/APIClient/URLEncoding.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/UUIDText.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

std::shared_ptr<AgentTaskLocalWebPreviewWindowHost>
AgentTaskLocalWebPreviewWindowHost::make(Target target, const APIClient& client,
                                         const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<AgentTaskLocalWebPreviewWindowHost> host(new AgentTaskLocalWebPreviewWindowHost(std::move(target), client));
    auto* raw = host.get();
    BundledPageHost::Page page{std::string(handlerName), assetFolderName, pagePath,
                               [raw](platform::WebViewConfiguration& configuration) { raw->configure(configuration); }};
    host->page_ = BundledPageHost::make(std::move(page), options, host);
    const auto& view = host->webView();
    view->setInspectable(validationEvidencePath().has_value());
    std::weak_ptr<AgentTaskLocalWebPreviewWindowHost> weak = host;
    view->setNavigationPolicyDecider([weak](const platform::NavigationAction& action) {
        const auto self = weak.lock();
        return self ? self->decidePolicy(action) : platform::NavigationPolicy::cancel;
    });
    return host;
}

AgentTaskLocalWebPreviewWindowHost::AgentTaskLocalWebPreviewWindowHost(Target target, const APIClient& client)
    : target_(std::move(target))
    , port_([&client] { return WebViewBackendAccess::portOf(client); })
    , activeSessionId_(target_.sessionId)
    , initDelivery_([this](const boost::json::value& payload) { callJS("window.nuvloLocalWebPreview.onInit", {payload}); })
{
    if (target_.mode != "static")
        return;
    const auto file = FileURL::path(target_.targetUrl);
    if (!file)
        return;
    const std::filesystem::path entry(*file);
    previewContentUrl_ = std::string("nuvlo-preview-file://preview/") +
                         boost::urls::encode(entry.filename().string(), boost::urls::pchars);
    fileSchemeHandler_ = LocalPreviewFileSchemeHandler::forSiteFolder(entry.parent_path().lexically_normal(), client);
}

AgentTaskLocalWebPreviewWindowHost::~AgentTaskLocalWebPreviewWindowHost() { tasks_.close(); }

const std::shared_ptr<platform::WebView>& AgentTaskLocalWebPreviewWindowHost::webView() const { return page_->webView(); }

void AgentTaskLocalWebPreviewWindowHost::configure(platform::WebViewConfiguration& configuration)
{
    // Nothing of the previewed site outlives the window.
    configuration.nonPersistentDataStore = true;
    if (fileSchemeHandler_)
        configuration.urlSchemeHandlers[LocalPreviewFileSchemeHandler::previewFileScheme] = fileSchemeHandler_;
    configuration.userContentController->addUserScript(
        {PreviewConsoleForwarder::scriptSource(true), platform::InjectionTime::atDocumentStart, false});
    configuration.userContentController->addScriptMessageHandler(
        std::string(logHandlerName), [weak = weak_from_this()](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->receiveLog(message);
        });
}

std::string AgentTaskLocalWebPreviewWindowHost::windowTitle() const
{
    if (target_.displayName)
        return *target_.displayName;
    if (const auto parsed = boost::urls::parse_uri(target_.targetUrl)) {
        const auto segments = parsed->segments();
        if (!segments.empty())
            return std::string(segments.back());
    }
    return "Local Web Preview";
}

void AgentTaskLocalWebPreviewWindowHost::show()
{
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    auto [window, dragArea] = StandalonePreviewWindow::make({960, 720}, {480, 360}, windowTitle(), webView());
    dragAreaView_ = std::move(dragArea);
    // Every close, the quit's included, ends the page through the one window host.
    host_.open(window, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->windowWillClose();
    });
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    window_ = std::move(window);
    if (page_->loadPage())
        appShellURL_ = FileURL::fromPath(page_->pageFile()->lexically_normal().string());
    window_->makeKeyAndOrderFront();
}

void AgentTaskLocalWebPreviewWindowHost::refreshAppearance()
{
    if (initDelivery_.hasReceivedReadyAck())
        callJS("window.nuvloLocalWebPreview.onThemeChanged",
               {AestheticWebPayload::previewThemePayload(), AestheticWebPayload::fontPayload()});
}

platform::NavigationPolicy AgentTaskLocalWebPreviewWindowHost::decidePolicy(const platform::NavigationAction& action) const
{
    using platform::NavigationPolicy;
    if (action.url.empty())
        return NavigationPolicy::cancel;
    const auto path = FileURL::path(action.url);
    if (appShellURL_ && path && FileURL::fromPath(std::filesystem::path(*path).lexically_normal().string()) == *appShellURL_)
        return NavigationPolicy::allow;
    // The main frame only ever shows the shell; the shell opens other addresses through its bridge.
    if (action.targetFrame != platform::NavigationAction::TargetFrame::sub)
        return NavigationPolicy::cancel;
    return allowsLocalPreviewNavigation(action.url, target_.mode) ? NavigationPolicy::allow : NavigationPolicy::cancel;
}

void AgentTaskLocalWebPreviewWindowHost::receiveLog(const platform::ScriptMessage& message)
{
    const auto* body = message.body.if_object();
    if (!body || std::any_of(body->begin(), body->end(), [](const auto& entry) { return !entry.value().is_string(); }))
        return;
    appendConsoleEvidence(json::stringMember(*body, "level").value_or("log"), json::stringMember(*body, "message").value_or(""));
}

void AgentTaskLocalWebPreviewWindowHost::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto type = object ? json::stringMember(*object, "type") : std::nullopt;
    if (!type)
        return;
    if (*type == "initAck") {
        acknowledgeInit();
    } else if (*type == "rendererReady") {
        startInitChain();
    } else if (*type == "closeWidget") {
        if (window_)
            window_->close();
    } else if (*type == "minimizeWidget") {
        if (window_)
            window_->miniaturize();
    } else if (*type == "openExternalUrl") {
        if (const auto url = json::stringMember(*object, "url"))
            BridgeOpenPolicy::openExternalURL(*url);
    } else if (*type == "captureScreenshot") {
        stopOfferingInit();
        captureScreenshot();
    } else if (*type == "getConsoleEvidence") {
        stopOfferingInit();
        callJS("window.nuvloLocalWebPreview.onConsoleEvidence", {boost::json::object{{"text", consoleEvidence()}}});
    } else if (*type == "previewWindowWillClose") {
        stopLocalPreviewSessionOnClose();
    } else {
        handleSessionMessage(*type, *object);
    }
}

void AgentTaskLocalWebPreviewWindowHost::handleSessionMessage(std::string_view type, const boost::json::object& body)
{
    if (type == "previewServerSessionStarted") {
        activeSessionId_ = json::stringMember(body, "sessionId");
        lastDeniedError_.reset();
    } else if (type == "previewServerSessionDenied") {
        activeSessionId_ = json::stringMember(body, "sessionId");
        lastDeniedError_ = json::stringMember(body, "lastError");
    } else {
        return;
    }
    persistValidationEvidence();
}

void AgentTaskLocalWebPreviewWindowHost::acknowledgeInit()
{
    stopOfferingInit();
    auto actions = std::exchange(pendingValidationActions_, {});
    if (actions.empty())
        return;
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [actions = std::move(actions)] {
        for (const auto& action : actions)
            action();
    });
}

void AgentTaskLocalWebPreviewWindowHost::handleNavigation(const platform::NavigationResult& result)
{
    using Kind = platform::NavigationResult::Kind;
    if (result.kind == Kind::finished) {
        recordRendererDiagnostics("didFinish");
        startInitChain();
        return;
    }
    const auto url = webView()->url().value_or("<unknown>");
    appendConsoleEvidence("native", std::string(result.kind == Kind::failedProvisionally ? "Provisional navigation failed for "
                                                                                         : "Navigation failed for ") +
                                        url + ": " + result.error);
}

void AgentTaskLocalWebPreviewWindowHost::stopOfferingInit()
{
    // Not even the offer already due goes out once the shell has answered.
    initDelivery_.acknowledgeReady();
    initDelivery_.stop();
}

void AgentTaskLocalWebPreviewWindowHost::startInitChain()
{
    if (!initDelivery_.hasReceivedReadyAck())
        initDelivery_.send(initPayload(), maxInitAttempts - 1, initRetryInterval);
}

boost::json::object AgentTaskLocalWebPreviewWindowHost::initPayload() const
{
    const auto port = port_ ? port_().number : 0;
    boost::json::object payload{{"mode", target_.mode},
                                {"targetUrl", target_.targetUrl},
                                {"artifactId", target_.artifactId},
                                {"agentTaskId", target_.agentTaskId},
                                {"theme", AestheticWebPayload::previewThemePayload()},
                                {"fonts", AestheticWebPayload::fontPayload()}};
    const std::pair<const char*, const std::optional<std::string>*> optionals[] = {
        {"rootTaskId", &target_.rootTaskId},
        {"canonicalPath", &target_.canonicalPath},
        {"displayName", &target_.displayName},
        {"sessionId", &target_.sessionId}};
    for (const auto& [key, value] : optionals)
        if (*value && !(*value)->empty())
            payload[key] = **value;
    if (previewContentUrl_)
        payload["previewContentUrl"] = *previewContentUrl_;
    payload["port"] = port;
    payload["wsUrl"] = "ws://localhost:" + std::to_string(port) + "/ws";
    return payload;
}

void AgentTaskLocalWebPreviewWindowHost::callJS(std::string_view function, std::vector<boost::json::value> args)
{
    callNuvloFunction(webView(), function, args, "LocalWebPreview", {}, [weak = weak_from_this()](const std::string& failure) {
        if (auto self = weak.lock())
            self->appendConsoleEvidence("native", failure);
    });
}

void AgentTaskLocalWebPreviewWindowHost::appendConsoleEvidence(std::string_view level, std::string_view message)
{
    if (consoleEvidence_.append(level, message))
        persistValidationEvidence();
}

std::optional<std::filesystem::path> AgentTaskLocalWebPreviewWindowHost::validationEvidencePath()
{
    const auto root = ValidationFixtureCommands::sessionRoot();
    return root ? std::optional<std::filesystem::path>((*root / evidenceFileName).lexically_normal()) : std::nullopt;
}

boost::json::object AgentTaskLocalWebPreviewWindowHost::evidenceRecord() const
{
    boost::json::object record{{"agentTaskID", target_.agentTaskId},
                               {"artifactID", target_.artifactId},
                               {"consoleEvidence", consoleEvidence()},
                               {"updatedAt", json::formatISO8601Date(json::Date(std::chrono::floor<std::chrono::seconds>(
                                                 runtime::Runtime::current().clock().wallNow())))}};
    if (activeSessionId_)
        record["sessionID"] = *activeSessionId_;
    if (lastDeniedError_)
        record["deniedReason"] = *lastDeniedError_;
    if (lastValidationScreenshotPath_)
        record["screenshotPath"] = *lastValidationScreenshotPath_;
    return record;
}

void AgentTaskLocalWebPreviewWindowHost::persistValidationEvidence() const
{
    const auto path = validationEvidencePath();
    if (!path)
        return;
    auto& files = *platform::environment().fileSystem;
    boost::json::object evidence;
    if (auto text = files.readFile(*path))
        if (auto parsed = json::tryParse(text.value()); parsed && parsed->is_object())
            evidence = std::move(parsed->as_object());
    evidence[target_.agentTaskId] = evidenceRecord();
    if (const auto text = PageProtocol::sortedSignature(evidence))
        (void)files.writeFile(*path, *text, platform::WriteMode::atomic);
}

std::filesystem::path AgentTaskLocalWebPreviewWindowHost::screenshotsFolder()
{
    const auto dataDir = platform::environment().processInfo->environmentValue("NUVLO_DATA_DIR");
    const std::filesystem::path base =
        dataDir && !dataDir->empty() ? std::filesystem::path(*dataDir) : NuvloRuntimeProfile::localHomeURL() / ".nuvlo/data";
    return base / "local_web_preview" / "screenshots";
}

void AgentTaskLocalWebPreviewWindowHost::captureScreenshot()
{
    tasks_.spawn("local preview screenshot", screenshot(weak_from_this()));
}

boost::asio::awaitable<void> AgentTaskLocalWebPreviewWindowHost::screenshot(std::weak_ptr<AgentTaskLocalWebPreviewWindowHost> weak)
{
    std::shared_ptr<platform::WebView> view;
    if (const auto self = weak.lock())
        view = self->webView();
    if (!view)
        co_return;
    std::optional<std::string> png;
    std::string error = "Screenshot capture failed.";
    try {
        png = co_await view->takeSnapshotPNG();
    } catch (const platform::SnapshotError& failure) {
        error = failure.what();
    }
    const auto self = weak.lock();
    if (!self)
        co_return;
    boost::json::object answer;
    if (png && !png->empty()) {
        auto& files = *platform::environment().fileSystem;
        const auto folder = screenshotsFolder();
        (void)files.createDirectories(folder);
        const auto file = folder / (newUUIDText() + ".png");
        if (const auto written = files.writeFile(file, *png, platform::WriteMode::replace); !written) {
            answer["error"] = written.error().description;
        } else {
            self->lastValidationScreenshotPath_ = file.string();
            self->persistValidationEvidence();
            answer["path"] = file.string();
        }
    } else {
        answer["error"] = error;
    }
    self->callJS("window.nuvloLocalWebPreview.onScreenshotCaptured", {std::move(answer)});
}

void AgentTaskLocalWebPreviewWindowHost::recordRendererDiagnostics(std::string stage)
{
    if (!validationEvidencePath())
        return;
    tasks_.spawn("local preview diagnostics",
                 [](std::weak_ptr<AgentTaskLocalWebPreviewWindowHost> weak, std::shared_ptr<platform::WebView> view,
                    std::string stage) -> boost::asio::awaitable<void> {
                     std::string line;
                     std::string script = R"JS((function () {
  var module = document.querySelector('script[type="module"][src]');
  var source = module ? module.src : null;
  if (source) {
    var log = function (message) {
      try { window.webkit.messageHandlers.jsLog.postMessage({ level: "native", message: message }); } catch (e) {}
    };
    fetch(source).then(function (response) {
      return response.text().then(function (text) {
        log("Module fetch diagnostic: " + JSON.stringify({ status: response.status,
          contentType: response.headers.get("content-type"), bytes: text.length }));
      });
    }).catch(function (error) { log("Module fetch diagnostic failed: " + String(error)); });
    import(source).then(function () { log("Module import diagnostic: succeeded"); },
      function (error) { log("Module import diagnostic failed: " + (error && error.stack ? error.stack : String(error))); });
  }
  return JSON.stringify({ readyState: document.readyState, location: String(location.href),
    bridgeType: typeof window.nuvloLocalWebPreview, moduleScript: source,
    resources: performance.getEntriesByType("resource").slice(-30).map(function (entry) { return entry.name; }) });
})())JS";
                     try {
                         auto evaluation = evaluateInPage(view, std::move(script));
                         const auto result = co_await std::move(evaluation);
                         line = "Renderer diagnostic at " + stage + ": " +
                                (result.is_string() ? std::string(result.as_string()) : std::string("<missing>"));
                     } catch (const std::exception& failure) {
                         line = "Renderer diagnostic at " + stage + " failed: " + failure.what();
                     }
                     if (auto self = weak.lock())
                         self->appendConsoleEvidence("native", line);
                 }(weak_from_this(), webView(), std::move(stage)));
}

void AgentTaskLocalWebPreviewWindowHost::stopLocalPreviewSessionOnClose()
{
    const auto port = port_ ? port_().number : 0;
    if (target_.mode != "devServer" || !activeSessionId_ || activeSessionId_->empty() || port < 1 || !sendStopRequest)
        return;
    std::string path;
    try {
        // Each id is one segment: an id from the page never reaches another resource.
        path = "/api/v1/agent-tasks/" + URLEncoding::pathSegment(target_.agentTaskId) + "/artifacts/" +
               URLEncoding::pathSegment(target_.artifactId) + "/local-preview/sessions/" +
               URLEncoding::pathSegment(*activeSessionId_) + "/stop";
    } catch (const APIError&) {
        return;
    }
    sendStopRequest(std::move(path));
}

void AgentTaskLocalWebPreviewWindowHost::callValidationPage(std::string function, boost::json::object argument)
{
    if (!validationEvidencePath())
        return;
    auto call = [weak = weak_from_this(), function, argument] {
        if (auto self = weak.lock())
            self->callJS(function, {argument});
    };
    if (initDelivery_.hasReceivedReadyAck())
        call();
    else
        pendingValidationActions_.push_back(std::move(call));
}

void AgentTaskLocalWebPreviewWindowHost::submitValidationFeedback(const std::string& text)
{
    callValidationPage("window.nuvloLocalWebPreview.onValidationFeedback", {{"text", text}});
}

void AgentTaskLocalWebPreviewWindowHost::startValidationServer(const std::string& command,
                                                               const std::vector<std::string>& args,
                                                               const std::string& cwd, std::int64_t port)
{
    boost::json::array arguments(args.begin(), args.end());
    callValidationPage("window.nuvloLocalWebPreview.onValidationStartServer",
                       {{"command", command}, {"args", std::move(arguments)}, {"cwd", cwd}, {"port", port}});
}

void AgentTaskLocalWebPreviewWindowHost::closeWindowForValidation()
{
    if (validationEvidencePath() && window_)
        window_->close();
}

void AgentTaskLocalWebPreviewWindowHost::windowWillClose()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    stopLocalPreviewSessionOnClose();
    initDelivery_.stop();
    webView()->configuration().userContentController->removeScriptMessageHandler(std::string(logHandlerName));
    page_->detach();
    if (keyboardShortcuts_)
        keyboardShortcuts_->cleanup();
    if (auto close = std::move(onClose))
        close();
}

} // namespace nuvlo
