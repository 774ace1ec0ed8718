// The download panel's web view host: the configuration, the page on "modelDownloadPanelBridge"
// (acted on only from the main frame of the panel's own page, protocol version 1), and the calls
// into the page. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "App/ModelDownload/ModelDownloadPanelSnapshot.h"
#include "Platform/Geometry.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/WebView/BundledPageHost.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class ModelDownloadMiniPanelWebView : public std::enable_shared_from_this<ModelDownloadMiniPanelWebView> {
public:
    static constexpr std::string_view handlerName = "modelDownloadPanelBridge";
    static constexpr const char* assetFolderName = "ModelDownloadMiniPanelAssets";
    static constexpr const char* pagePath = "src/entries/model-download-mini-panel.html";
    static constexpr double dragAreaHeight = 84;
    static constexpr double dragAreaLeadingInteractiveWidth = 42;

    using Action = std::function<void()>;
    using ModelAction = std::function<void(const std::string& modelId)>;

    // A web view of `contentSize` from `options`, with the drag strip along its top.
    static std::shared_ptr<ModelDownloadMiniPanelWebView>
    make(platform::Size contentSize,
         const NuvloWebViewConfigurationFactory::Options& options = WebViewBackendAccess::defaultOptions());
    ~ModelDownloadMiniPanelWebView();

    const std::shared_ptr<platform::WebView>& webView() const;

    Action onRendererReady;
    Action onDismiss;
    ModelAction onRetryModel;
    ModelAction onCancelModel;
    std::function<void(platform::Size)> onResizeRequested;
    Action onNavigationFailed;
    // Whether a retry or cancel names a download the panel shows.
    std::function<bool(const std::string& modelId)> isKnownModelId;
    // The page, its folder and its handler.
    BundledPageHost& page() const { return *page_; }

    const std::optional<ModelDownloadPanelSnapshot>& initialSnapshot() const { return initialSnapshot_; }

    // Remembers `snapshot` for the page's init call and loads the page.
    void loadContent(ModelDownloadPanelSnapshot snapshot);
    // "onSnapshot" with the snapshot, without the icon.
    void sendSnapshot(const ModelDownloadPanelSnapshot& snapshot);
    // "onThemeChanged" with the current theme and fonts.
    void sendThemeChanged();
    // Detaches the host from its web view for good.
    void tearDown();

    // One page message's body, already known to come from the panel's page.
    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult& result);

private:
    ModelDownloadMiniPanelWebView() = default;

    void handleModelRequest(const boost::json::object& body, const ModelAction& action);
    void handleResizeRequest(const boost::json::object& body);

    std::shared_ptr<BundledPageHost> page_;
    std::optional<ModelDownloadPanelSnapshot> initialSnapshot_;
};

} // namespace nuvlo
