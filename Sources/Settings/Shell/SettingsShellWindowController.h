// The one settings window: a single web view showing the settings page, with every settings pane
// attached to it as a bridge of its own. It builds the window, the page and every pane's bridge on
// the first show and again after each close, hands a pending navigation to the page once it is
// ready, and tears everything down in a fixed order when the window closes. Its panes live as long
// as it does. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Settings/Shell/SettingsPane.h"
#include "Settings/Shell/SettingsPaneHost.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/Windows/PageWindowHost.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class Window;
} // namespace nuvlo::platform

namespace nuvlo {

class APIClient;
class WebSocketService;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class ModelSettingsWriter;
class SettingsPageWebView;
class SettingsShellBridge;

class SettingsShellWindowController final : public AppearanceRefreshable,
                                            public SettingsPaneHost,
                                            public std::enable_shared_from_this<SettingsShellWindowController> {
public:
    using Navigation = std::map<std::string, std::string>;
    using WebViewOptions = std::function<NuvloWebViewConfigurationFactory::Options()>;

    // A controller without a window, over `client`, whose history pane follows `eventSocket`'s
    // events; each build takes the web-view options anew.
    static std::shared_ptr<SettingsShellWindowController> make(APIClient& client, std::shared_ptr<WebSocketService> eventSocket,
                                                               WebViewOptions webViewOptions);
    // The process's controller over the shared client, made on first use.
    static SettingsShellWindowController& shared();
    ~SettingsShellWindowController() override;

    // Builds the window when it has none (or it was closed), then brings it to the front and
    // activates the application. Safe to call any number of times.
    void show();
    // Inside the window's close, on every path: the teardown.
    void windowWillClose();

    // Set before show() to open a tab: {"tabId": …} and optionally {"subTabId": …}.
    std::optional<Navigation> pendingSettingsShellNavigation;

    // Every pane follows the appearance.
    void refreshAppearance() override;

    // The window while open; none once its close begins.
    const std::shared_ptr<platform::Window>& window() const override { return window_.window(); }
    APIClient& client() const override { return client_; }
    // Runs `work` as a task of the open window, cancelled inside the window's close; it keeps the
    // controller alive only until it has unwound.
    void startTask(std::string name, boost::asio::awaitable<void> work) override;
    // In the controller's own tasks, which end with it.
    void startChange(std::string name, boost::asio::awaitable<void> work) override;
    runtime::TaskScope& tasks() override { return tasks_; }
    // Sends a pending navigation, and every later one at once, until the window closes.
    void pageReady() override;

    // The pane of that class.
    template <class Pane>
    Pane& pane() const
    {
        for (const auto& pane : panes_) {
            if (auto* found = dynamic_cast<Pane*>(pane.get()))
                return *found;
        }
        throw std::logic_error("no such settings pane");
    }
    bool isSettingsPageReady() const { return isSettingsPageReady_; }

private:
    SettingsShellWindowController(APIClient& client, std::shared_ptr<WebSocketService> eventSocket,
                                  WebViewOptions webViewOptions);

    void buildWindow();
    void createPaneBridges();
    void wirePanes();
    void installShellCallbacks();
    void makeWindow();
    void sendPendingSettingsShellNavigation();
    // The shell's handler comes off the web view, and the page goes.
    void releasePage();

    // `action(*this, args…)` when the controller still lives; for closures on bridges.
    template <class Action>
    auto weakly(Action action)
    {
        return [weak = weak_from_this(), action = std::move(action)](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    }

    APIClient& client_;
    WebViewOptions webViewOptions_;
    runtime::TaskScope tasks_{"SettingsShellWindowController"};
    // Its close drops the window, and the page the window shows with it.
    PageWindowHost window_;

    // The shell's own state.
    std::unique_ptr<SettingsPageWebView> page_;
    std::shared_ptr<SettingsShellBridge> shellBridge;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts;
    std::unique_ptr<WindowCollapseController> collapseController;
    bool isSettingsPageReady_ = false;

    // The panes, in the order of the page.
    std::vector<std::shared_ptr<SettingsPane>> panes_;
    // The one writer of the model settings, shared by every pane that changes them.
    std::shared_ptr<ModelSettingsWriter> modelSettingsWriter;
    // The tasks the open window's page started; made with the window, closed inside its close.
    std::unique_ptr<runtime::TaskScope> windowTasks_;
};

} // namespace nuvlo
