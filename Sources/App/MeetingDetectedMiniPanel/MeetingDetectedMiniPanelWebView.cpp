#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWebView.h"

#include <boost/json/array.hpp>

#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWebView.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"
#include "Support/WebView/PageConsoleForwarder.h"
#include "Support/Windows/MiniPanelWebPage.h"

namespace nuvlo {

namespace {

constexpr double detectedPanelDragHeight = 44;

std::optional<std::string> textOf(const boost::json::object& body, const char* key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_string() ? std::optional<std::string>(value->get_string()) : std::nullopt;
}

} // namespace

std::shared_ptr<MeetingDetectedMiniPanelWebView> MeetingDetectedMiniPanelWebView::make()
{
    return make(WebViewBackendAccess::defaultOptions());
}

std::shared_ptr<MeetingDetectedMiniPanelWebView> MeetingDetectedMiniPanelWebView::make(NuvloWebViewConfigurationFactory::Options options)
{
    auto webView = MiniPanelWebPage::makeView(options, PageConsoleForwarder::script(logHandlerName));
    auto root = MiniPanelWebPage::pageRoot(options, assetFolderName);
    std::shared_ptr<MeetingDetectedMiniPanelWebView> host(new MeetingDetectedMiniPanelWebView(std::move(webView), std::move(root)));
    std::weak_ptr<MeetingDetectedMiniPanelWebView> weak = host;
    const auto& view = host->webView();
    for (const char* name : {handlerName, logHandlerName})
        view->configuration().userContentController->addScriptMessageHandler(name, [weak](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->handleScriptMessage(message);
        });
    view->setNavigationHandler([weak](const platform::NavigationResult& result) {
        if (auto self = weak.lock())
            self->navigationEnded(result);
    });
    return host;
}

MeetingDetectedMiniPanelWebView::MeetingDetectedMiniPanelWebView(std::shared_ptr<FirstClickWebView> webView, std::string root)
    : webView_(std::move(webView))
    , trustedPageRoot_(std::move(root))
{
}

const std::shared_ptr<platform::WebView>& MeetingDetectedMiniPanelWebView::webView() const { return webView_->webView(); }

void MeetingDetectedMiniPanelWebView::installDragArea()
{
    dragArea_ = MiniPanelWebPage::installDragStrip(*webView(), detectedPanelDragHeight, dragArea_);
}

void MeetingDetectedMiniPanelWebView::loadContent() { MiniPanelWebPage::loadPage(*webView(), trustedPageRoot_, pagePath); }

void MeetingDetectedMiniPanelWebView::sendThemeChanged()
{
    callNuvloFunction(webView(), "window.nuvloMeetingDetectedPanel.onThemeChanged",
                      {ScheduledRunMiniPanelWebView::themeRecord(), AestheticWebPayload::fontPayload()});
}

void MeetingDetectedMiniPanelWebView::sendInitIfReady()
{
    if (!isPageLoaded_ || !isReactReady_ || hasSentInit_)
        return;
    hasSentInit_ = true;
    callNuvloFunction(webView(), "window.nuvloMeetingDetectedPanel.onInit",
                      {boost::json::object{{"theme", ScheduledRunMiniPanelWebView::themeRecord()},
                                           {"fonts", AestheticWebPayload::fontPayload()}}});
}

void MeetingDetectedMiniPanelWebView::flushPendingMeetingsIfReady()
{
    if (!isPageLoaded_ || !isReactReady_ || !pendingMeetings)
        return;
    boost::json::array cards;
    for (const auto& meeting : *pendingMeetings)
        cards.push_back(meetingPayload(meeting));
    callNuvloFunction(webView(), "window.nuvloMeetingDetectedPanel.onMeetingsChanged", {std::move(cards)});
}

void MeetingDetectedMiniPanelWebView::navigationEnded(const platform::NavigationResult& result)
{
    if (result.kind != platform::NavigationResult::Kind::finished)
        return;
    isPageLoaded_ = true;
    sendInitIfReady();
    flushPendingMeetingsIfReady();
}

void MeetingDetectedMiniPanelWebView::handleScriptMessage(const platform::ScriptMessage& message)
{
    // The log handler is accepted from any frame: it has no effect.
    if (message.name != handlerName || !TrustedPageFrame::isTrustedMainFrame(message, trustedPageRoot_) ||
        !message.body.is_object())
        return;
    const auto& body = message.body.get_object();
    const auto type = textOf(body, "type");
    if (!type)
        return;
    if (*type == "reactReady") {
        isReactReady_ = true;
        sendInitIfReady();
        flushPendingMeetingsIfReady();
    } else if (*type == "startMeeting" || *type == "dismissMeeting") {
        const auto key = textOf(body, "promptKey");
        const auto& action = *type == "startMeeting" ? onStartMeeting : onDismissMeeting;
        if (key && action)
            action(*key);
    } else if (*type == "requestResize") {
        const auto* width = body.if_contains("width");
        const auto* height = body.if_contains("height");
        if (width && height && width->is_number() && height->is_number() && onRequestResize)
            onRequestResize(width->to_number<double>(), height->to_number<double>());
    }
}

boost::json::object MeetingDetectedMiniPanelWebView::meetingPayload(const DetectedMeetingInfo& meeting)
{
    return {{"promptKey", meeting.promptKey},
            {"appName", meeting.appName},
            {"bundleID", meeting.bundleID},
            {"mode", meeting.mode},
            {"displayTitle", meeting.displayTitle()},
            {"calendarTitle", meeting.calendarTitle.value_or("")},
            {"calendarName", meeting.calendarName.value_or("")},
            {"calendarAttendees", boost::json::array(meeting.calendarAttendees.begin(), meeting.calendarAttendees.end())},
            {"calendarJoinURL", meeting.calendarJoinURL.value_or("")},
            {"calendarHasCallInfo", meeting.calendarHasCallInfo},
            {"calendarEventID", meeting.calendarEventID.value_or("")},
            {"canJoinMeeting", meeting.canJoinMeeting()}};
}

} // namespace nuvlo
