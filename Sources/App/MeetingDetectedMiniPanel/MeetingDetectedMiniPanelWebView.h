// The detected-meeting panel's page host: the configured web view, the page's messages on
// "meetingDetectedPanelBridge" (only from the main frame of the trusted page), one start-up call
// once the page has both loaded and said it is ready, theme changes at any time, and the current
// cards whenever the page can take them. Main thread only; made with make().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class View;
class WebView;
struct ScriptMessage;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;

class MeetingDetectedMiniPanelWebView : public std::enable_shared_from_this<MeetingDetectedMiniPanelWebView> {
public:
    static constexpr const char* handlerName = "meetingDetectedPanelBridge";
    static constexpr const char* logHandlerName = "meetingDetectedPanelLog";
    static constexpr const char* assetFolderName = "MeetingDetectedMiniPanelAssets";
    static constexpr const char* pagePath = "src/entries/meeting-detected-mini-panel.html";

    static std::shared_ptr<MeetingDetectedMiniPanelWebView> make(NuvloWebViewConfigurationFactory::Options options);
    static std::shared_ptr<MeetingDetectedMiniPanelWebView> make();

    const std::shared_ptr<platform::WebView>& webView() const;

    std::function<void(const std::string& promptKey)> onStartMeeting;
    std::function<void(const std::string& promptKey)> onDismissMeeting;
    std::function<void(double width, double height)> onRequestResize;

    // The whole current card list; flushing sends it once the page can take it.
    std::optional<std::vector<DetectedMeetingInfo>> pendingMeetings;
    void flushPendingMeetingsIfReady();

    void installDragArea();
    void loadContent();
    void sendThemeChanged();

    bool isPageLoaded() const { return isPageLoaded_; }
    bool isReactReady() const { return isReactReady_; }

    // The twelve keys a card of the page reads.
    static boost::json::object meetingPayload(const DetectedMeetingInfo& meeting);

private:
    MeetingDetectedMiniPanelWebView(std::shared_ptr<FirstClickWebView> webView, std::string root);

    void handleScriptMessage(const platform::ScriptMessage& message);
    void navigationEnded(const platform::NavigationResult& result);
    // The start-up call, once both the load and the ready message are in.
    void sendInitIfReady();

    std::shared_ptr<FirstClickWebView> webView_;
    std::string trustedPageRoot_;
    std::shared_ptr<platform::View> dragArea_;
    bool isPageLoaded_ = false;
    bool isReactReady_ = false;
    bool hasSentInit_ = false;
};

} // namespace nuvlo
