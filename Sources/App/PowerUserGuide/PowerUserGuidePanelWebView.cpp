#include "App/PowerUserGuide/PowerUserGuidePanelWebView.h"

#include "App/Transcription/PageInitDelivery.h"
#include "Platform/WebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/RunIfSet.h"
#include "Support/WebView/BundledPageHost.h"

namespace nuvlo {

namespace {

constexpr int guideInitRetries = 5;
constexpr auto guideInitInterval = std::chrono::milliseconds(350);

} // namespace

std::shared_ptr<PowerUserGuidePanelWebView> PowerUserGuidePanelWebView::make(const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<PowerUserGuidePanelWebView> view(new PowerUserGuidePanelWebView());
    view->page_ = BundledPageHost::make({handlerName, assetFolderName, pagePath}, options, view);
    std::weak_ptr<PowerUserGuidePanelWebView> weak = view;
    view->initDelivery_ = std::make_unique<PageInitDelivery>([weak](const boost::json::value&) {
        if (auto self = weak.lock())
            self->sendInit();
    });
    return view;
}

PowerUserGuidePanelWebView::~PowerUserGuidePanelWebView() = default;

const std::shared_ptr<platform::WebView>& PowerUserGuidePanelWebView::webView() const { return page_->webView(); }

void PowerUserGuidePanelWebView::loadContent()
{
    if (!page_->loadPage())
        runIfSet(onNavigationFailed);
}

void PowerUserGuidePanelWebView::tearDown()
{
    page_->detach();
    initDelivery_->stop();
    onRendererReady = {};
    onDismiss = {};
    onNavigationFailed = {};
}

void PowerUserGuidePanelWebView::call(const char* function, const boost::json::object& argument)
{
    page_->callJavaScript(std::string(pageObject) + "." + function, argument);
}

void PowerUserGuidePanelWebView::sendInit()
{
    call("onInit", {{"theme", AestheticWebPayload::themePayload()},
                    {"fonts", AestheticWebPayload::fontPayload()},
                    {"hotkeys", hotkeysPayload}});
}

void PowerUserGuidePanelWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    if (!object || !SettingsPaneBridge::isProtocolVersionOne(*object))
        return;
    const auto type = SettingsPaneBridge::stringValue(*object, "type");
    if (type == "rendererReady" && !hasReceivedRendererReady_) {
        hasReceivedRendererReady_ = true;
        initDelivery_->send(nullptr, guideInitRetries, guideInitInterval);
        runIfSet(onRendererReady);
    } else if (type == "dismiss") {
        runIfSet(onDismiss);
    }
}

void PowerUserGuidePanelWebView::handleNavigation(const platform::NavigationResult& result)
{
    if (result.kind != platform::NavigationResult::Kind::finished)
        runIfSet(onNavigationFailed);
}

} // namespace nuvlo
