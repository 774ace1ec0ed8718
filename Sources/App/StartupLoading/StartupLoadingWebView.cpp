#include "App/StartupLoading/StartupLoadingWebView.h"

#include "Platform/WebView.h"
#include "Support/Appearance/AestheticWebPayload.h"

namespace nuvlo {

namespace {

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
    std::shared_ptr<StartupLoadingWebView> bridge(new StartupLoadingWebView());
    bridge->page_ = BundledPageHost::make({std::string(handlerName), assetFolderName, pagePath}, options, bridge);
    return bridge;
}

StartupLoadingWebView::~StartupLoadingWebView() = default;

const std::shared_ptr<platform::WebView>& StartupLoadingWebView::webView() const { return page_->webView(); }

void StartupLoadingWebView::loadContent(const std::string& message)
{
    initialMessage_ = message;
    didLoadInitialContent_ = true;
    if (!page_->loadPage())
        run(onNavigationFailed);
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
    page_->callJavaScript(std::string(pageObject) + ".onInit", {{"theme", AestheticWebPayload::themePayload()},
                                                         {"fonts", AestheticWebPayload::fontPayload()},
                                                         {"message", initialMessage_}});
}

void StartupLoadingWebView::sendStatus(const std::string& message)
{
    page_->callJavaScript(std::string(pageObject) + ".onStatus", {{"message", message}});
}

void StartupLoadingWebView::sendThemeChanged() { page_->sendThemeChanged(pageObject); }

void StartupLoadingWebView::tearDown()
{
    page_->detach();
    onRendererReady = {};
    onDrawnIn = {};
    onClose = {};
    onMinimize = {};
    onCollapse = {};
    onExpand = {};
    onNavigationFailed = {};
}

} // namespace nuvlo
