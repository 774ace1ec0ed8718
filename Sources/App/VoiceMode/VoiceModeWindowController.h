// The voice-mode panel: a page window that shows the coordinator's phase, route, mute,
// enrollment and input level, and steers it (start, stop, mute, enrollment, route override,
// collapse, minimise). Closing the panel leaves voice mode as it is. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class APIClient;
class BundledPageHost;
class PageChangeDebounce;
class VoiceModeCoordinator;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class VoiceModeWindowController final : public AppearanceRefreshable,
                                        public std::enable_shared_from_this<VoiceModeWindowController> {
public:
    using WebViewOptions = std::function<NuvloWebViewConfigurationFactory::Options()>;
    static constexpr const char* handlerName = "voiceModePanelBridge";
    static constexpr const char* pageObject = "window.nuvloVoiceModePanel";

    // The process's panel on the shared coordinator, both made over `client` (the process's when
    // none) when there is none yet; a test installs its own in sharedSlot().
    static VoiceModeWindowController& shared(APIClient* client = nullptr);
    static std::shared_ptr<VoiceModeWindowController>& sharedSlot();
    static std::shared_ptr<VoiceModeWindowController> make(std::shared_ptr<VoiceModeCoordinator> coordinator, APIClient& client,
                                                           WebViewOptions webViewOptions = {});
    ~VoiceModeWindowController() override;

    // Opens the panel, or brings the open one to the front, and activates the application.
    void show();
    void refreshAppearance() override;
    const std::shared_ptr<platform::Window>& window() const { return window_.window(); }

    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult& result);

    // The state snapshot the page receives, keys sorted.
    boost::json::object stateSnapshot() const;
    // The shortest text that reads back as the same float, always with a fraction ("1.0").
    static std::string meterText(float level);

private:
    VoiceModeWindowController(std::shared_ptr<VoiceModeCoordinator> coordinator, APIClient& client, WebViewOptions options);

    void build();
    void sendInit();
    void subscribe();
    void pushState();
    void sendMeter(float level);
    void setRouteOverride(const boost::json::object& body);
    void closeLater();
    void close();
    void cleanup();

    std::shared_ptr<VoiceModeCoordinator> coordinator_;
    APIClient& client_;
    WebViewOptions webViewOptions_;
    PageWindowHost window_;
    std::shared_ptr<BundledPageHost> page_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::shared_ptr<WindowCollapseController> collapseController_;
    std::unique_ptr<PageChangeDebounce> stateDebounce_;
    std::vector<runtime::Subscription> subscriptions_;
    std::optional<std::string> lastStateJSON_;
    runtime::TaskScope tasks_{"VoiceModeWindowController"};
};

} // namespace nuvlo
