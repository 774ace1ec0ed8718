// The capabilities guide window: the guide's page with the user's hot keys, kept current from the
// backend's hot-key settings while the window is open. Every close (Command-W, the page's dismiss,
// a failed page, the quit) ends the page, and the next show() builds it anew. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Hotkeys/HotkeyBinding.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class PowerUserGuidePanelWebView;
class WindowKeyboardShortcuts;

class PowerUserGuideWindowController final : public AppearanceRefreshable,
                                             public std::enable_shared_from_this<PowerUserGuideWindowController> {
public:
    using ServiceBindings = std::function<std::map<std::string, HotkeyBinding>()>;
    using WebViewOptions = std::function<NuvloWebViewConfigurationFactory::Options()>;

    // The process's guide over `client` (the process's when none) and the shared hot-key service,
    // made when there is none yet; a test installs its own in sharedSlot().
    static PowerUserGuideWindowController& shared(APIClient* client = nullptr);
    static std::shared_ptr<PowerUserGuideWindowController>& sharedSlot();
    static std::shared_ptr<PowerUserGuideWindowController> make(APIClient& client, ServiceBindings serviceBindings,
                                                                WebViewOptions webViewOptions = {});
    ~PowerUserGuideWindowController() override;

    // Opens the guide, or brings the open one to the front, and activates the application.
    void show();
    void refreshAppearance() override;
    // The window until its close begins; none after.
    const std::shared_ptr<platform::Window>& window() const { return host_.window(); }

private:
    PowerUserGuideWindowController(APIClient& client, ServiceBindings serviceBindings, WebViewOptions webViewOptions);

    void build();
    void startObservingHotkeys();
    void hotkeysMayHaveChanged();
    void cleanup();

    APIClient& client_;
    ServiceBindings serviceBindings_;
    WebViewOptions webViewOptions_;
    // Every close path ends in the window's own close, which runs cleanup().
    PageWindowHost host_;
    std::shared_ptr<PowerUserGuidePanelWebView> webViewHost_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::vector<runtime::Subscription> hotkeyObservers_;
    runtime::TaskScope tasks_{"PowerUserGuideWindowController"};
};

} // namespace nuvlo
