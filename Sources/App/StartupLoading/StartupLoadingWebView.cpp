#include "App/StartupLoading/StartupLoadingWebView.h"

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

namespace {

std::optional<std::filesystem::path> mainBundleResources()
{
    const auto& bundle = platform::environment().mainBundle;
    return bundle ? bundle->resourcePath() : std::nullopt;
}

void run(const StartupLoadingWebView::Action& action)
{
    if (action)
        action();
}

bool isProtocolVersionOne(const boost::json::object& body)
{
    const auto* version = body.if_contains("protocolVersion");
    return version && version->is_number() && version->to_number<double>() == 1.0;
}

} // namespace

std::shared_ptr<StartupLoadingWebView> StartupLoadingWebView::make(const NuvloWebViewConfigurationFactory::Options& options)
{
    auto webView = FirstClickWebView::make({}, NuvloWebViewConfigurationFactory::makeConfiguration(options));
    std::shared_ptr<StartupLoadingWebView> bridge(new StartupLoadingWebView(std::move(webView)));
    const auto& view = bridge->webView();
    std::weak_ptr<StartupLoadingWebView> weak = bridge;
    view->configuration().userContentController->addScriptMessageHandler(
        std::string(handlerName), [weak](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->receive(message);
        });
    view->setNavigationHandler([weak](const platform::NavigationResult& result) {
        if (auto self = weak.lock())
            self->handleNavigation(result);
    });
    // The window's transparent chrome shows through where the page paints nothing.
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    return bridge;
}

StartupLoadingWebView::StartupLoadingWebView(std::shared_ptr<FirstClickWebView> webView)
    : resourcesURLProvider(mainBundleResources)
    , webView_(std::move(webView))
{
}

StartupLoadingWebView::~StartupLoadingWebView() = default;

const std::shared_ptr<platform::WebView>& StartupLoadingWebView::webView() const { return webView_->webView(); }

void StartupLoadingWebView::loadContent(const std::string& message)
{
    initialMessage_ = message;
    didLoadInitialContent_ = true;
    const auto resources = resourcesURLProvider ? resourcesURLProvider() : std::nullopt;
    if (!resources) {
        run(onNavigationFailed);
        return;
    }
    const auto assets = *resources / assetFolderName;
    const auto page = assets / pagePath;
    if (!platform::environment().fileSystem->fileExists(page)) {
        run(onNavigationFailed);
        return;
    }
    webView()->loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(assets.string()));
}

void StartupLoadingWebView::receive(const platform::ScriptMessage& message)
{
    // Messages are handled in a task of their own on the main thread.
    tasks_.spawn("startup page message",
                 [](std::weak_ptr<StartupLoadingWebView> weak, platform::ScriptMessage message) -> boost::asio::awaitable<void> {
                     auto self = weak.lock();
                     if (self && self->isFromStartupPage(message))
                         self->handleMessage(message.body);
                     co_return;
                 }(weak_from_this(), message));
}

bool StartupLoadingWebView::isFromStartupPage(const platform::ScriptMessage& message) const
{
    if (message.name != handlerName)
        return false;
    const auto resources = resourcesURLProvider ? resourcesURLProvider() : std::nullopt;
    return resources && TrustedPageFrame::isTrustedMainFrame(message, (*resources / assetFolderName).lexically_normal().string());
}

void StartupLoadingWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    if (!object)
        return;
    const auto* type = object->if_contains("type");
    if (!type || !type->is_string() || !isProtocolVersionOne(*object))
        return;
    const std::string_view kind = type->get_string();
    if (kind == "rendererReady") {
        sendInit();
        run(onRendererReady);
    } else if (kind == "drawnIn") {
        run(onDrawnIn);
    } else if (kind == "close") {
        run(onClose);
    } else if (kind == "minimize") {
        run(onMinimize);
    } else if (kind == "collapse") {
        run(onCollapse);
    } else if (kind == "expand") {
        run(onExpand);
    }
}

void StartupLoadingWebView::handleNavigation(const platform::NavigationResult& result)
{
    // A navigation that finished before the page was asked for is not the page.
    if (result.kind != platform::NavigationResult::Kind::finished || !didLoadInitialContent_)
        run(onNavigationFailed);
}

void StartupLoadingWebView::sendInit()
{
    callJavaScript(std::string(pageObject) + ".onInit", {{"theme", AestheticWebPayload::themePayload()},
                                                         {"fonts", AestheticWebPayload::fontPayload()},
                                                         {"message", initialMessage_}});
}

void StartupLoadingWebView::sendStatus(const std::string& message)
{
    callJavaScript(std::string(pageObject) + ".onStatus", {{"message", message}});
}

void StartupLoadingWebView::sendThemeChanged()
{
    const boost::json::object payload{{"theme", AestheticWebPayload::themePayload()},
                                      {"fonts", AestheticWebPayload::fontPayload()}};
    std::string text;
    try {
        text = json::write(payload);
    } catch (const json::EncodingError&) {
        return;
    }
    evaluate(std::string(pageObject) + ".onThemeChanged(" + text + ".theme, " + text + ".fonts)");
}

void StartupLoadingWebView::callJavaScript(std::string_view function, const boost::json::object& argument)
{
    auto call = PageFunctionCall::make(function, std::vector<boost::json::value>{boost::json::value(argument)});
    if (!call.unserializableArgument)
        evaluate(std::move(call.script));
}

void StartupLoadingWebView::evaluate(std::string script)
{
    // Not awaited by anyone: a failure in the page is neither reported nor retried.
    tasks_.spawn("startup page call",
                 [](std::shared_ptr<platform::WebView> webView, std::string script) -> boost::asio::awaitable<void> {
                     try {
                         co_await evaluateInPage(std::move(webView), std::move(script));
                     } catch (const std::exception&) {
                     }
                 }(webView(), std::move(script)));
}

void StartupLoadingWebView::tearDown()
{
    const auto& view = webView();
    view->configuration().userContentController->removeScriptMessageHandler(std::string(handlerName));
    view->setNavigationHandler({});
    onRendererReady = {};
    onDrawnIn = {};
    onClose = {};
    onMinimize = {};
    onCollapse = {};
    onExpand = {};
    onNavigationFailed = {};
    resourcesURLProvider = [] { return std::optional<std::filesystem::path>(); };
}

} // namespace nuvlo
