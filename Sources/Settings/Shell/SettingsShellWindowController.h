// The one settings window: a single web view showing the settings page, with every settings pane
// attached to it as a bridge of its own. It builds the window, the page host and every bridge on
// the first show and again after each close, hands a pending navigation to the page once it is
// ready, keeps the appearance pane's draft and its colour panel, and tears everything down in a
// fixed order when the window closes. Its view models live as long as it does. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Models/ActivityCaptureModelInfo.h"
#include "Models/AppearanceSettings.h"
#include "Models/ModelServiceInfo.h"
#include "Platform/Alert.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Settings/SerialQueue.h"
#include "Settings/Appearance/ReactAppearanceColorPickerRequest.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "Settings/ReasoningMemory/ProfileEditorRequest.h"
#include "Settings/Shell/SettingsPane.h"
#include "Settings/Shell/SettingsPaneHost.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class Alert;
class ColorWell;
class Window;
} // namespace nuvlo::platform

namespace nuvlo {

class APIClient;
class WebSocketService;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class ReactAppearanceSettingsWebView;
class SettingsShellBridge;

class ModelSettingsWriter;
class ReasoningSettingsViewModel;
class TranscriptionSettingsViewModel;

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
    // The window's close notice: the teardown.
    void windowWillClose();

    // Set before show() to open a tab: {"tabId": …} and optionally {"subTabId": …}.
    std::optional<Navigation> pendingSettingsShellNavigation;

    void refreshAppearance() override;
    void handleAppearanceSettingsCacheUpdated();

    // The fonts the appearance pane offers; a draft with another font is refused.
    static const std::vector<std::string>& availableFonts();
    // What a reset of the appearance pane puts in the draft.
    static AppearanceSettings defaultAppearance();

    // For the text-size shortcuts, which change an unsaved draft instead of the settings.
    bool hasUnsavedAppearanceDraft() const { return hasUnsavedAppearanceDraft_; }
    AppearanceSettings draftSettings;
    const std::shared_ptr<ReactAppearanceSettingsWebView>& appearanceWebView() const { return appearanceWebView_; }

    const std::shared_ptr<platform::Window>& window() const override { return window_; }
    APIClient& client() const override { return client_; }
    // Runs `work` as a task that keeps the controller alive until it ends.
    void startTask(std::string name, boost::asio::awaitable<void> work) override;
    runtime::TaskScope& tasks() override { return tasks_; }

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
    std::int64_t revision() const { return revision_; }

    // The colour panel of the appearance pane.
    void presentAppearanceColorPicker(const ReactAppearanceColorPickerRequest& request);
    void dismissAppearanceColorPicker();
    void handleAppearanceColorWellChanged(platform::ColorWell& sender);
    void positionColorPanel(platform::Point near);

private:
    SettingsShellWindowController(APIClient& client, std::shared_ptr<WebSocketService> eventSocket,
                                  WebViewOptions webViewOptions);

    void buildWindow();
    void createPaneBridges();
    void wirePanes();
    void installAppearanceCallbacks();
    void installShellCallbacks();
    void makeWindow();
    void sendPendingSettingsShellNavigation();
    void removePaneHandlers();
    void releasePaneBridges();

    // `action(*this, args…)` when the controller still lives; for closures on bridges.
    template <class Action>
    auto weakly(Action action)
    {
        return [weak = weak_from_this(), action = std::move(action)](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    }
    // The appearance pane.
    void appearanceReady(const std::shared_ptr<ReactAppearanceSettingsWebView>& host);
    void previewAppearanceDraft(const ReactAppearanceSettingsDraftPayload& payload);
    void saveAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host, const std::string& requestId,
                             const ReactAppearanceSettingsDraftPayload& payload);
    boost::asio::awaitable<void> putAppearanceSettings(std::shared_ptr<ReactAppearanceSettingsWebView> host,
                                                       std::string requestId, AppearanceSettings settings);
    void cancelAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host, const std::string& requestId);
    void resetAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host, const std::string& requestId);
    void discardAppearanceDraft();






    APIClient& client_;
    WebViewOptions webViewOptions_;
    runtime::TaskScope tasks_{"SettingsShellWindowController"};
    // Appearance saves reach the backend one at a time, in the order they were asked for.
    SerialQueue appearanceSaves_;
    std::shared_ptr<platform::Window> window_;
    runtime::Subscription windowEvents_;
    runtime::Subscription cacheUpdatedObserver_;

    // The shell's own state.
    std::shared_ptr<ReactAppearanceSettingsWebView> appearanceWebView_;
    std::shared_ptr<SettingsShellBridge> shellBridge;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts;
    std::unique_ptr<WindowCollapseController> collapseController;
    AppearanceSettings persistedSettings;
    std::int64_t revision_ = 0;
    std::set<std::string> inFlightRequestIDs;
    bool hasUnsavedAppearanceDraft_ = false;
    std::shared_ptr<platform::ColorWell> appearanceColorWell;
    std::optional<ReactAppearanceColorPickerField> appearanceColorPickerField;
    bool isSettingsPageReady_ = false;

    // The panes, in the order of the page.
    std::vector<std::shared_ptr<SettingsPane>> panes_;
    // The one writer of the model settings, shared by every pane that changes them.
    std::shared_ptr<ModelSettingsWriter> modelSettingsWriter;
};

} // namespace nuvlo
