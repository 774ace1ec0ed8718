// The skill reconciliation workspace's page: configured with the backend's addresses and the
// theme, it asks the window to close, minimise, collapse or expand. Only the main frame of the
// workspace's own page is heard. Main thread only.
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

class APIClient;
class BundledPageHost;

class ReconciliationWorkspaceWebView : public std::enable_shared_from_this<ReconciliationWorkspaceWebView> {
public:
    static constexpr const char* handlerName = "nuvloReconciliation";
    static constexpr const char* configGlobal = "nuvloReconciliationConfig";
    static constexpr const char* assetFolderName = "SkillReconciliationWorkspaceWebAssets";
    static constexpr const char* pagePath = "src/entries/skill-reconciliation-workspace.html";

    struct Actions {
        std::function<void()> onClose;
        std::function<void()> onMinimize;
        std::function<void()> onCollapse;
        std::function<void()> onExpand;
    };

    static std::shared_ptr<ReconciliationWorkspaceWebView> make(Actions actions, const APIClient& client,
                                                                const NuvloWebViewConfigurationFactory::Options& options);
    ~ReconciliationWorkspaceWebView();

    const std::shared_ptr<platform::WebView>& webView() const;
    // The backend's base URL, its event socket and port, the theme and the fonts.
    static boost::json::object configuration(const APIClient& client);
    // Loads the page; a missing page leaves the view empty and logs one line.
    void loadContent();
    void sendThemeChanged();
    // No message is heard after.
    void detach();

    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult&) {}

private:
    explicit ReconciliationWorkspaceWebView(Actions actions);

    Actions actions_;
    std::shared_ptr<BundledPageHost> page_;
};

} // namespace nuvlo
