// The capabilities guide's page: it reports when it is ready and when the user dismisses it, and
// gets its init (theme, fonts and hot keys) six times over 1.75 s after its first ready report,
// each with the hot keys current at that moment. Only the guide's own main frame is heard. Main
// thread only.
#pragma once

#include <functional>
#include <memory>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class BundledPageHost;
class PageInitDelivery;

class PowerUserGuidePanelWebView : public std::enable_shared_from_this<PowerUserGuidePanelWebView> {
public:
    static constexpr const char* handlerName = "powerUserGuidePanelBridge";
    static constexpr const char* pageObject = "window.nuvloPowerUserGuidePanel";
    static constexpr const char* assetFolderName = "PowerUserGuidePanelAssets";
    static constexpr const char* pagePath = "src/entries/power-user-guide-panel.html";

    static std::shared_ptr<PowerUserGuidePanelWebView> make(const NuvloWebViewConfigurationFactory::Options& options);
    ~PowerUserGuidePanelWebView();

    const std::shared_ptr<platform::WebView>& webView() const;
    // Loads the page; a missing resources folder or page is a failed navigation.
    void loadContent();
    // No message, init or callback after.
    void tearDown();
    // `window.nuvloPowerUserGuidePanel.<function>(argument)`.
    void call(const char* function, const boost::json::object& argument);

    std::function<void()> onRendererReady;
    std::function<void()> onDismiss;
    std::function<void()> onNavigationFailed;
    // What the init carries.
    boost::json::object hotkeysPayload;

    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult& result);

private:
    PowerUserGuidePanelWebView() = default;

    void sendInit();

    std::shared_ptr<BundledPageHost> page_;
    std::unique_ptr<PageInitDelivery> initDelivery_;
    bool hasReceivedRendererReady_ = false;
};

} // namespace nuvlo
