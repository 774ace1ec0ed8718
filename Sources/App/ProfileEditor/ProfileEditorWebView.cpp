#include "App/ProfileEditor/ProfileEditorWebView.h"

#include "Platform/WebView.h"
#include "Services/APIClient/APIClient.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/WebView/BundledPageHost.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

namespace {

constexpr double editorDragHeight = 54;
constexpr double editorDragLeading = 70;

} // namespace

std::shared_ptr<ProfileEditorWebView> ProfileEditorWebView::make(ProfileEditorRequest request, Actions actions,
                                                                 const APIClient& client,
                                                                 const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<ProfileEditorWebView> view(new ProfileEditorWebView(request, std::move(actions)));
    BundledPageHost::Page page{handlerName, assetFolderName, pagePath,
                               BundledPageHost::settingGlobal(configGlobal, configuration(request, client))};
    view->page_ = BundledPageHost::make(std::move(page), options, view);
    WindowDragAreaView::installAlongTop(*view->webView(), editorDragHeight, editorDragLeading, 0);
    return view;
}

ProfileEditorWebView::ProfileEditorWebView(ProfileEditorRequest request, Actions actions)
    : request_(std::move(request))
    , actions_(std::move(actions))
{
}

ProfileEditorWebView::~ProfileEditorWebView() = default;

const std::shared_ptr<platform::WebView>& ProfileEditorWebView::webView() const { return page_->webView(); }

boost::json::object ProfileEditorWebView::configuration(const ProfileEditorRequest& request, const APIClient& client)
{
    return {{"mode", request.modeText()},
            {"identifier", request.item},
            {"apiBaseUrl", client.baseURL()},
            {"theme", AestheticWebPayload::themePayload()},
            {"fonts", AestheticWebPayload::fontPayload()}};
}

void ProfileEditorWebView::loadContent() { page_->loadPageOrLogAbsence("[ProfileEditorWebView] ", "ProfileEditor"); }

void ProfileEditorWebView::sendThemeChanged() { page_->sendThemeToConfiguration(configGlobal, "nuvloProfileEditor"); }

void ProfileEditorWebView::detach()
{
    page_->detach();
    actions_ = {};
}

void ProfileEditorWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto* action = object ? object->if_contains("action") : nullptr;
    if (!action || !action->is_string())
        return;
    const std::string_view name = action->get_string();
    if (name == "saved" || name == "declined" || name == "close") {
        const auto* changed = object->if_contains("didChange");
        if (actions_.onClosed)
            actions_.onClosed(changed && changed->is_bool() && changed->get_bool());
    } else if (name == "minimize") {
        if (actions_.onMinimize)
            actions_.onMinimize();
    } else if (name == "openSourceTask") {
        const auto* taskId = object->if_contains("taskId");
        if (taskId && taskId->is_string() && !taskId->get_string().empty() && actions_.onOpenSourceTask)
            actions_.onOpenSourceTask(std::string(taskId->get_string()));
    }
}

} // namespace nuvlo
