// The permissions step's page: the status of the five permissions on request, the request of
// each, System Settings at the matching privacy pane, and the window requests to its host. The
// page gets a status only as the answer to its request or after a permission request. Main
// thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
}

namespace nuvlo {

class APIClient;
class SetupPageHost;
struct SetupPermissionsStatusSnapshot;

class SetupPermissionsWebView final : public AppearanceRefreshable,
                                      public std::enable_shared_from_this<SetupPermissionsWebView> {
public:
    static constexpr const char* pagePath = "src/entries/setup-permissions.html";
    // After a prompt the system shows, before the status is read again.
    static constexpr std::chrono::milliseconds statusRefreshDelay{1000};

    using Action = std::function<void()>;

    struct Callbacks {
        Action onRestartRequested;
        Action onContinueRequested;
        Action onCloseRequested;
        Action onMinimizeRequested;
        Action onCollapseRequested;
        Action onExpandRequested;
        Action onLoadFailed;
    };

    // Builds the web view, installs the drag strip and starts loading the page; a page that cannot
    // load calls `onLoadFailed` before this returns.
    static std::shared_ptr<SetupPermissionsWebView> make(APIClient& api, bool isReturningUserCheck, Callbacks callbacks,
                                                         const NuvloWebViewConfigurationFactory::Options& options);
    ~SetupPermissionsWebView() override;

    const std::shared_ptr<platform::WebView>& webView() const;
    SetupPageHost& page() const { return *page_; }

    void refreshAppearance() override;
    void handleSetupPermissionsMessage(const std::string& name, const std::optional<boost::json::object>& payload);
    void dispatchPermissionStatus(const SetupPermissionsStatusSnapshot& snapshot);

private:
    explicit SetupPermissionsWebView(Callbacks callbacks);

    void requestPermission(const std::optional<boost::json::object>& payload);
    void openSystemSettings(const std::optional<std::string>& kind) const;
    void refreshStatus();
    void refreshStatusLater();

    Callbacks callbacks_;
    std::shared_ptr<SetupPageHost> page_;
    runtime::TaskScope tasks_{"SetupPermissionsWebView"};
};

} // namespace nuvlo
