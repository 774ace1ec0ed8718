// The capabilities guide window: the guide's page with the user's hot keys, kept current from the
// backend's hot-key settings while the window is open. Dismissing it (or a failed page) takes it
// down; Command-W only closes the window, and the next show() brings the same page back. Main
// thread only.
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
    const std::shared_ptr<platform::Window>& window() const { return window_; }

private:
    PowerUserGuideWindowController(APIClient& client, ServiceBindings serviceBindings, WebViewOptions webViewOptions);

    void build();
    void startObservingHotkeys();
    void hotkeysMayHaveChanged();
    void closeAndCleanUp();
    void cleanup();

    APIClient& client_;
    ServiceBindings serviceBindings_;
    WebViewOptions webViewOptions_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<PowerUserGuidePanelWebView> webViewHost_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::vector<runtime::Subscription> hotkeyObservers_;
    runtime::TaskScope tasks_{"PowerUserGuideWindowController"};
};

} // namespace nuvlo
