#include "App/ReconciliationWorkspace/ReconciliationWorkspaceWebView.h"

#include <fmt/format.h>

#include "Platform/WebView.h"
#include "Services/APIClient/APIClient.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/RunIfSet.h"
#include "Support/WebView/BundledPageHost.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

namespace {

constexpr double workspaceDragHeight = 40;

} // namespace

std::shared_ptr<ReconciliationWorkspaceWebView> ReconciliationWorkspaceWebView::make(
    Actions actions, const APIClient& client, const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<ReconciliationWorkspaceWebView> view(new ReconciliationWorkspaceWebView(std::move(actions)));
    BundledPageHost::Page page{handlerName, assetFolderName, pagePath,
                               BundledPageHost::settingGlobal(configGlobal, configuration(client))};
    view->page_ = BundledPageHost::make(std::move(page), options, view);
    WindowDragAreaView::installAlongTop(*view->webView(), workspaceDragHeight, 0, 0);
    return view;
}

ReconciliationWorkspaceWebView::ReconciliationWorkspaceWebView(Actions actions)
    : actions_(std::move(actions))
{
}

ReconciliationWorkspaceWebView::~ReconciliationWorkspaceWebView() = default;

const std::shared_ptr<platform::WebView>& ReconciliationWorkspaceWebView::webView() const { return page_->webView(); }

boost::json::object ReconciliationWorkspaceWebView::configuration(const APIClient& client)
{
    const auto port = client.currentPort();
    return {{"apiBaseUrl", client.baseURL()},
            {"wsUrl", fmt::format("ws://localhost:{}/ws", port)},
            {"port", port},
            {"theme", AestheticWebPayload::themePayload()},
            {"fonts", AestheticWebPayload::fontPayload()}};
}

void ReconciliationWorkspaceWebView::loadContent()
{
    page_->loadPageOrLogAbsence("[ReconciliationWorkspaceWebView] ", "ReconciliationWorkspace");
}

void ReconciliationWorkspaceWebView::sendThemeChanged()
{
    page_->sendThemeToConfiguration(configGlobal, "nuvloReconciliation");
}

void ReconciliationWorkspaceWebView::detach()
{
    page_->detach();
    actions_ = {};
}

void ReconciliationWorkspaceWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto* action = object ? object->if_contains("action") : nullptr;
    if (!action || !action->is_string())
        return;
    const std::string_view name = action->get_string();
    if (name == "minimize")
        runIfSet(actions_.onMinimize);
    else if (name == "close")
        runIfSet(actions_.onClose);
    else if (name == "collapse")
        runIfSet(actions_.onCollapse);
    else if (name == "expand")
        runIfSet(actions_.onExpand);
}

} // namespace nuvlo
