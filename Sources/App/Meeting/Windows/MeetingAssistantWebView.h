// One copy of the meeting page: the window-level messages it handles itself through its host's
// callbacks, every other intent passed on, and events, levels and file lists delivered to
// `window.nuvloMeetingAssistant`. Only the main frame of a page under the meeting asset folder is
// heard, and navigation stays below that folder. A dead content process reloads the page, which
// then asks for a fresh snapshot. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "App/Meeting/Bridge/MeetingBridgeEvent.h"
#include "App/Meeting/Bridge/MeetingMeterPayload.h"
#include "App/Meeting/Windows/MeetingBridgeIntent.h"
#include "Platform/NavigationPolicy.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {
class BundledPageHost;
class WindowDragAreaView;
} // namespace nuvlo

namespace nuvlo::meeting {

class MeetingAssistantWebView : public std::enable_shared_from_this<MeetingAssistantWebView> {
public:
    static constexpr const char* handlerName = "meetingBridge";
    static constexpr const char* assetFolderName = "MeetingAssistantWebAssets";
    static constexpr const char* meetingEntry = "src/entries/meeting-assistant.html";
    static constexpr const char* companionEntry = "src/entries/meeting-companion.html";
    static constexpr int protocolVersion = 4;

    struct Presentation {
        // Below the asset folder.
        std::string entryFile;
        // The board's copy: marked embedded, without the blueprint reveal.
        bool embedded = false;
    };

    static std::shared_ptr<MeetingAssistantWebView> make(Presentation presentation,
                                                         const NuvloWebViewConfigurationFactory::Options& options);
    ~MeetingAssistantWebView();

    std::function<void()> onClose;
    std::function<void()> onMinimize;
    std::function<void(bool collapsed)> onToggleCollapse;
    std::function<void(double width)> onCompanionPaneExtent;
    std::function<void(MeetingBridgeIntent, const boost::json::object& body)> onIntent;
    // By the bridge link policy unless replaced.
    std::function<void(const std::string& url)> openExternalLink;

    const std::string& instanceId() const { return instanceId_; }
    const std::shared_ptr<platform::WebView>& webView() const;
    bool hasReceivedReady() const { return hasReceivedReady_; }
    bool isEmbedded() const { return presentation_.embedded; }
    // The asset folder, once the page has been loaded from it.
    const std::optional<std::string>& allowedAssetRoot() const { return allowedAssetRoot_; }

    // Loads the entry; without a resource folder or an entry file the view stays empty.
    void loadContent();
    void installDragArea(double headerHeight, double leadingInteractiveWidth, double trailingInteractiveWidth);
    void updateDragAreaHeight(double height);
    const std::shared_ptr<WindowDragAreaView>& dragArea() const { return dragArea_; }

    void send(const MeetingBridgeEvent& event);
    void publishMeter(const MeetingMeterPayload& payload);
    // Empty paths are left out; nothing is sent when none is left.
    void sendCompanionPaths(std::vector<std::string> paths, const std::string& source);
    // Files and folders the user lends the companion, sent with the source "picker".
    void presentCompanionFolderPicker();
    // No message, drop or navigation is acted on after.
    void tearDown();

    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult&) {}
    platform::NavigationPolicy decideNavigation(const platform::NavigationAction& action) const;

private:
    explicit MeetingAssistantWebView(Presentation presentation);

    void callPage(const char* function, boost::json::value event);
    void handleContentProcessEnd();

    std::string instanceId_;
    Presentation presentation_;
    std::shared_ptr<BundledPageHost> page_;
    std::shared_ptr<WindowDragAreaView> dragArea_;
    double dragAreaHeight_ = 0;
    bool hasReceivedReady_ = false;
    std::optional<std::string> allowedAssetRoot_;
};

} // namespace nuvlo::meeting
