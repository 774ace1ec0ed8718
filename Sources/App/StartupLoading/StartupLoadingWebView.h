// The start-up page's bridge: the web view with its configuration, the page's messages on the
// "startupLoadingWindowBridge" handler (only from the main frame of the start-up page itself, and
// only of protocol version 1), the calls into the page and the navigation results. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/WebView/BundledPageHost.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class StartupLoadingWebView : public std::enable_shared_from_this<StartupLoadingWebView> {
public:
    static constexpr std::string_view handlerName = "startupLoadingWindowBridge";
    static constexpr const char* assetFolderName = "StartupLoadingWindowAssets";
    static constexpr const char* pagePath = "src/entries/startup-loading.html";
    static constexpr const char* pageObject = "window.nuvloStartupLoadingWindow";

    using Action = std::function<void()>;

    // The web view from `options` (by default the process's store, resource folder and the user's
    // appearance), with this bridge as its handler and navigation delegate.
    static std::shared_ptr<StartupLoadingWebView>
    make(const NuvloWebViewConfigurationFactory::Options& options = WebViewBackendAccess::defaultOptions());
    ~StartupLoadingWebView();

    const std::shared_ptr<platform::WebView>& webView() const;

    Action onRendererReady;
    Action onDrawnIn;
    Action onClose;
    Action onMinimize;
    Action onCollapse;
    Action onExpand;
    Action onNavigationFailed;
    // The page, its folder and its handler.
    BundledPageHost& page() const { return *page_; }

    const std::string& initialMessage() const { return initialMessage_; }
    bool didLoadInitialContent() const { return didLoadInitialContent_; }

    // Remembers `message` for the page's init call and loads the page.
    void loadContent(const std::string& message);
    // "onStatus" with the new message.
    void sendStatus(const std::string& message);
    // "onThemeChanged" with the current theme and fonts.
    void sendThemeChanged();
    // Detaches the bridge from its web view for good.
    void tearDown();

    // One page message's body, already known to come from the start-up page.
    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult& result);

private:
    StartupLoadingWebView() = default;

    void sendInit();

    std::shared_ptr<BundledPageHost> page_;
    std::string initialMessage_ = "Starting Nuvlo...";
    bool didLoadInitialContent_ = false;
};

} // namespace nuvlo
