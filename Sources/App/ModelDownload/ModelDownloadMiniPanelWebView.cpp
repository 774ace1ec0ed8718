#include "App/ModelDownload/ModelDownloadMiniPanelWebView.h"

#include "Platform/JSON/NumberMember.h"
#include "Platform/WebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WindowDragAreaView.h"
#include "Support/RunIfSet.h"

namespace nuvlo {

namespace {

constexpr const char* downloadPanelObject = "window.nuvloModelDownloadPanel";

} // namespace

std::shared_ptr<ModelDownloadMiniPanelWebView> ModelDownloadMiniPanelWebView::make(platform::Size contentSize,
                                                                                   const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<ModelDownloadMiniPanelWebView> host(new ModelDownloadMiniPanelWebView());
    host->page_ = BundledPageHost::make({std::string(handlerName), assetFolderName, pagePath}, options, host);
    const auto& view = host->webView();
    view->setFrame({{0, 0}, contentSize});
    view->setAutoresizing({true, true});
    // The strip's leftmost points stay with the page (its close control); the rest drags the panel.
    auto dragArea = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, contentSize.height - dragAreaHeight}, {contentSize.width, dragAreaHeight}},
        dragAreaLeadingInteractiveWidth, 0);
    dragArea->setAutoresizing({true, false});
    view->addSubview(std::move(dragArea));
    return host;
}

ModelDownloadMiniPanelWebView::~ModelDownloadMiniPanelWebView() = default;

const std::shared_ptr<platform::WebView>& ModelDownloadMiniPanelWebView::webView() const { return page_->webView(); }

void ModelDownloadMiniPanelWebView::loadContent(ModelDownloadPanelSnapshot snapshot)
{
    initialSnapshot_ = std::move(snapshot);
    if (!page_->loadPage())
        runIfSet(onNavigationFailed);
}

void ModelDownloadMiniPanelWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    if (!object || !SettingsPaneBridge::isProtocolVersionOne(*object))
        return;
    const auto* type = object->if_contains("type");
    if (!type || !type->is_string())
        return;
    const std::string_view kind = type->get_string();
    if (kind == "rendererReady")
        runIfSet(onRendererReady);
    else if (kind == "dismiss")
        runIfSet(onDismiss);
    else if (kind == "retryModel")
        handleModelRequest(*object, onRetryModel);
    else if (kind == "cancelModel")
        handleModelRequest(*object, onCancelModel);
    else if (kind == "requestResize")
        handleResizeRequest(*object);
}

void ModelDownloadMiniPanelWebView::handleModelRequest(const boost::json::object& body, const ModelAction& action)
{
    const auto* modelId = body.if_contains("modelId");
    if (!modelId || !modelId->is_string() || modelId->get_string().empty())
        return;
    const std::string id(modelId->get_string());
    if (isKnownModelId && isKnownModelId(id) && action)
        action(id);
}

void ModelDownloadMiniPanelWebView::handleResizeRequest(const boost::json::object& body)
{
    const auto width = json::numberMember(body, "width");
    const auto height = json::numberMember(body, "height");
    const auto size = width && height ? PageGivenSize::within({*width, *height}, {240, 140}, {300, 420}) : std::nullopt;
    if (size && onResizeRequested)
        onResizeRequested(*size);
}

void ModelDownloadMiniPanelWebView::handleNavigation(const platform::NavigationResult& result)
{
    if (result.kind != platform::NavigationResult::Kind::finished || !initialSnapshot_) {
        runIfSet(onNavigationFailed);
        return;
    }
    page_->callJavaScript(std::string(downloadPanelObject) + ".onInit", {{"theme", AestheticWebPayload::themePayload()},
                                                                         {"fonts", AestheticWebPayload::fontPayload()},
                                                                         {"snapshot", initialSnapshot_->jsonObject(true)}});
}

void ModelDownloadMiniPanelWebView::sendSnapshot(const ModelDownloadPanelSnapshot& snapshot)
{
    page_->callJavaScript(std::string(downloadPanelObject) + ".onSnapshot", snapshot.jsonObject(false));
}

void ModelDownloadMiniPanelWebView::sendThemeChanged() { page_->sendThemeChanged(downloadPanelObject); }

void ModelDownloadMiniPanelWebView::tearDown()
{
    page_->detach();
    onRendererReady = {};
    onDismiss = {};
    onRetryModel = {};
    onCancelModel = {};
    onResizeRequested = {};
    onNavigationFailed = {};
    isKnownModelId = {};
}

} // namespace nuvlo
