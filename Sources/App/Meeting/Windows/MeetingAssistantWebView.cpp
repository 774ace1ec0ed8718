#include "App/Meeting/Windows/MeetingAssistantWebView.h"

#include <cmath>

#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "Platform/FilePanels.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/LinkPolicy.h"
#include "Support/UUIDText.h"
#include "Support/WebView/BundledPageHost.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"
#include "Support/Windows/FilePanelPresentation.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::meeting {

namespace {

// The board's copy: its own layout, and no blueprint reveal whatever the configuration says.
void addEmbeddedScripts(platform::WebViewConfiguration& configuration)
{
    auto& scripts = *configuration.userContentController;
    scripts.addUserScript(
        {"document.documentElement.dataset.meetingAssistantEmbedded = 'true';", platform::InjectionTime::atDocumentStart, true});
    scripts.addUserScript({"window.nuvloBlueprintReveal = false;", platform::InjectionTime::atDocumentStart, true});
}

std::optional<double> meetingNumber(const boost::json::object& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->to_number<double>();
}

template <class Value> boost::json::value meetingPageValue(const Value& value)
{
    try {
        auto encoded = json::encode(value);
        if (encoded.is_object())
            return encoded;
    } catch (const std::exception&) {
    }
    return boost::json::object();
}

} // namespace

std::shared_ptr<MeetingAssistantWebView> MeetingAssistantWebView::make(
    Presentation presentation, const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<MeetingAssistantWebView> view(new MeetingAssistantWebView(presentation));
    BundledPageHost::Page page{handlerName, assetFolderName, presentation.entryFile, {}};
    if (presentation.embedded)
        page.configure = addEmbeddedScripts;
    view->page_ = BundledPageHost::make(std::move(page), options, view);
    std::weak_ptr<MeetingAssistantWebView> weak = view;
    view->page_->setOnFilesDropped([weak](const std::vector<std::string>& paths) {
        if (auto self = weak.lock())
            self->sendCompanionPaths(paths, "drop");
    });
    view->webView()->setNavigationPolicyDecider([weak](const platform::NavigationAction& action) {
        auto self = weak.lock();
        return self ? self->decideNavigation(action) : platform::NavigationPolicy::cancel;
    });
    view->webView()->setContentProcessTerminationHandler([weak] {
        if (auto self = weak.lock())
            self->handleContentProcessEnd();
    });
    return view;
}

MeetingAssistantWebView::MeetingAssistantWebView(Presentation presentation)
    : openExternalLink([](const std::string& url) { BridgeOpenPolicy::openExternalURL(url); })
    , instanceId_(newUUIDText())
    , presentation_(std::move(presentation))
{
}

MeetingAssistantWebView::~MeetingAssistantWebView() = default;

const std::shared_ptr<platform::WebView>& MeetingAssistantWebView::webView() const { return page_->webView(); }

void MeetingAssistantWebView::loadContent()
{
    const auto resources = page_->resourcesURLProvider ? page_->resourcesURLProvider() : std::nullopt;
    if (!resources)
        return;
    allowedAssetRoot_ = (*resources / assetFolderName).lexically_normal().string();
    page_->loadPage();
}

void MeetingAssistantWebView::installDragArea(double headerHeight, double leadingInteractiveWidth,
                                              double trailingInteractiveWidth)
{
    if (dragArea_)
        dragArea_->removeFromSuperview();
    dragArea_ = WindowDragAreaView::installAlongTop(*webView(), headerHeight, leadingInteractiveWidth,
                                                    trailingInteractiveWidth);
    dragAreaHeight_ = headerHeight;
}

void MeetingAssistantWebView::updateDragAreaHeight(double height)
{
    if (!PageGivenSize::lengthWithin(height, webView()->bounds().size.height) || !dragArea_ || height == dragAreaHeight_)
        return;
    dragAreaHeight_ = height;
    auto frame = dragArea_->frame();
    // The strip keeps its top edge where the page's header starts.
    if (!webView()->isFlipped())
        frame.origin.y += frame.size.height - height;
    frame.size.height = height;
    dragArea_->setFrame(frame);
}

void MeetingAssistantWebView::send(const MeetingBridgeEvent& event)
{
    callPage("window.nuvloMeetingAssistant?.onEvent", meetingPageValue(event));
}

void MeetingAssistantWebView::publishMeter(const MeetingMeterPayload& payload)
{
    callPage("window.nuvloMeetingAssistant?.onMeter", meetingPageValue(payload));
}

void MeetingAssistantWebView::sendCompanionPaths(std::vector<std::string> paths, const std::string& source)
{
    boost::json::array kept;
    for (auto& path : paths)
        if (!path.empty())
            kept.emplace_back(std::move(path));
    if (kept.empty())
        return;
    callPage("window.nuvloMeetingAssistant?.onFilesDropped", boost::json::object{{"paths", kept}, {"source", source}});
}

void MeetingAssistantWebView::presentCompanionFolderPicker()
{
    auto panel = platform::environment().filePanels->makeOpenPanel();
    FilePanelPresentation::applyNuvloThemedAppearance(*panel);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(true);
    panel->setPrompt("Use as Context");
    panel->setMessage("Choose folders or files the Companion may search during this meeting. They are only read, never changed.");
    std::weak_ptr<MeetingAssistantWebView> weak = weak_from_this();
    FilePanelPresentation::beginChoosingPaths(panel, [weak](std::vector<std::string> paths) {
        if (auto self = weak.lock())
            self->sendCompanionPaths(std::move(paths), "picker");
    });
}

void MeetingAssistantWebView::callPage(const char* function, boost::json::value event)
{
    callNuvloEventHandler(webView(), function, std::move(event));
}

void MeetingAssistantWebView::tearDown()
{
    hasReceivedReady_ = false;
    page_->setOnFilesDropped({});
    webView()->setNavigationPolicyDecider({});
    webView()->setContentProcessTerminationHandler({});
    page_->detach();
}

void MeetingAssistantWebView::handleContentProcessEnd()
{
    hasReceivedReady_ = false;
    webView()->reload();
}

void MeetingAssistantWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto* type = object ? object->if_contains("type") : nullptr;
    if (!type || !type->is_string())
        return;
    const auto intent = json::fromRawText<MeetingBridgeIntent>(type->get_string());
    if (!intent)
        return;
    const auto& message = *object;
    switch (*intent) {
    case MeetingBridgeIntent::reactReady:
        if (meetingNumber(message, "protocolVersion") != double(protocolVersion))
            return;
        hasReceivedReady_ = true;
        break;
    case MeetingBridgeIntent::closeWindow:
        if (onClose)
            onClose();
        return;
    case MeetingBridgeIntent::minimizeWindow:
        if (onMinimize)
            onMinimize();
        return;
    case MeetingBridgeIntent::toggleWindowCollapse:
        if (const auto* collapsed = message.if_contains("collapsed"); collapsed && collapsed->is_bool() && onToggleCollapse)
            onToggleCollapse(collapsed->get_bool());
        return;
    case MeetingBridgeIntent::chromeHeight:
        if (const auto height = meetingNumber(message, "height"))
            updateDragAreaHeight(*height);
        return;
    case MeetingBridgeIntent::pickCompanionFolder:
        presentCompanionFolderPicker();
        return;
    case MeetingBridgeIntent::openExternalUrl:
        if (const auto* url = message.if_contains("url");
            url && url->is_string() && LinkPolicy::allows(LinkPolicy::Rule::webOrMail, url->get_string()) && openExternalLink)
            openExternalLink(std::string(url->get_string()));
        return;
    case MeetingBridgeIntent::setCompanionPaneExtent:
        if (const auto width = meetingNumber(message, "width");
            width && std::isfinite(*width) && *width >= 0 && onCompanionPaneExtent)
            onCompanionPaneExtent(*width);
        return;
    default:
        break;
    }
    if (onIntent)
        onIntent(*intent, message);
}

platform::NavigationPolicy MeetingAssistantWebView::decideNavigation(const platform::NavigationAction& action) const
{
    using platform::NavigationPolicy;
    if (action.url.empty() || !allowedAssetRoot_)
        return NavigationPolicy::cancel;
    auto path = FileURL::unambiguousPath(action.url);
    if (!path)
        return NavigationPolicy::cancel;
    // The standardised form of a folder has no slash at its end: the asset folder itself is refused.
    while (path->size() > 1 && path->back() == '/')
        path->pop_back();
    return path->starts_with(TrustedPageFrame::rootWithSlash(*allowedAssetRoot_)) ? NavigationPolicy::allow
                                                                                  : NavigationPolicy::cancel;
}

} // namespace nuvlo::meeting
