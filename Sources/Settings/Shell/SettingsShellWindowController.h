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
#include "Models/LocalServerRegistration.h"
#include "Models/MCPConnection.h"
#include "Models/MCPConnection.h"
#include "Models/ModelServiceInfo.h"
#include "Models/ProviderProfileSummary.h"
#include "Models/ProviderProfileWorkspaceGrantSummary.h"
#include "Platform/Alert.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Settings/SerialQueue.h"
#include "Settings/Models/ModelDownloadInfo.h"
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
class ReactModelsSettingsWebView;
class ReactConnectionsSettingsWebView;

class ModelDownloadViewModel;
class ModelSettingsWriter;
struct ProviderProfileConfigurationRequest;
struct WorkspaceGrantCreateRequest;
struct WorkspaceGrantUpdateRequest;
class ReasoningSettingsViewModel;
class TranscriptionSettingsViewModel;
class ConnectionsSettingsViewModel;
class ProviderProfilesViewModel;
struct LocalServerIntent;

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

    // The connections pane's provider-profile, workspace-grant, reconnect and token requests, with
    // the request's values as the page sent them. Each checks them against the rows the view models
    // hold (fields, look-ups, revisions) and answers through the pane's bridge: a refused request
    // with one "error" intent result, a change with a snapshot and then its intent result. Nothing
    // is answered while the pane has no bridge.
    static std::optional<std::string> validateProviderProfileFields(const std::string& displayName,
                                                                    const std::vector<std::string>& launchArgv);
    static std::optional<std::string> validateWorkspaceGrantFields(const std::string& workspaceLabel);
    void performConnectionsCreateProviderProfile(const std::string& requestId, ProviderProfileConfigurationRequest configuration);
    void performConnectionsUpdateProviderProfile(const std::string& requestId, const std::string& profileId,
                                                 std::int64_t expectedRevision, ProviderProfileConfigurationRequest configuration);
    void performConnectionsSetProviderProfileEnabled(const std::string& requestId, const std::string& profileId,
                                                     std::int64_t expectedRevision, bool enabled);
    // Asks first, on a sheet of the settings window.
    void performConnectionsRemoveProviderProfile(const std::string& requestId, const std::string& profileId,
                                                 std::int64_t expectedRevision);
    void performConnectionsLoadProviderProfileConfiguration(const std::string& requestId, const std::string& profileId);
    // Only a folder chosen here for that profile can be granted.
    void performConnectionsChooseWorkspaceFolder(const std::string& requestId, const std::string& profileId);
    void performConnectionsCreateWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                WorkspaceGrantCreateRequest request);
    // `request` carries the revision the page saw.
    void performConnectionsUpdateWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                const std::string& grantId, WorkspaceGrantUpdateRequest request);
    // Asks first, on a sheet of the settings window.
    void performConnectionsRevokeWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                const std::string& grantId, std::int64_t expectedRevision);
    void performConnectionsReconnect(const std::string& requestId, const std::string& connectionId);
    void performConnectionsReplaceToken(const std::string& requestId, const std::string& connectionId,
                                        const std::string& bearerToken);

    // The panes' wiring, one per pane, in the order of the page; each pane's folder supplies its own.
    void wireModelsSettingsWebView(const std::shared_ptr<ReactModelsSettingsWebView>& bridge);
    void wireConnectionsSettingsWebView(const std::shared_ptr<ReactConnectionsSettingsWebView>& bridge);

    // The models pane's own teardown: its subscription, its log streams and its view model.
    void tearDownModelsSettings();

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

    // The models pane.
    boost::asio::awaitable<void> loadModelsAndSendInit();
    void subscribeToModelsViewModelIfNeeded();
    void reconcileModelsLogStreams();
    static boost::asio::awaitable<void> startModelsLogStream(std::weak_ptr<SettingsShellWindowController> weak,
                                                             ModelDownloadInfo model, std::shared_ptr<runtime::TaskId> task);
    std::optional<ModelDownloadInfo> currentModel(const std::string& id) const;
    // The catalogue's model for an intent; without one the page hears so and none is returned.
    std::optional<ModelDownloadInfo> modelForModelsIntent(const std::string& requestId, const std::string& modelId);
    void handleModelsDownloadRequest(const std::string& requestId, const std::string& modelId);
    void handleModelsCancelRequest(const std::string& requestId, const std::string& modelId);
    void handleModelsDeleteRequest(const std::string& requestId, const std::string& modelId);
    boost::asio::awaitable<void> downloadModelAndAnswer(std::string requestId, ModelDownloadInfo model);
    boost::asio::awaitable<void> cancelDownloadAndAnswer(std::string requestId, ModelDownloadInfo model);
    boost::asio::awaitable<void> confirmAndDeleteModel(std::string requestId, ModelDownloadInfo model);
    boost::asio::awaitable<void> handleModelsVisionFallbackRequest(std::string requestId, bool enabled);
    boost::asio::awaitable<void> handleModelsReasoningFallbackRequest(std::string requestId, bool enabled, std::string modelId);



    // The connections pane. A request that reaches its view-model operation is answered, once the
    // operation has ended, by a snapshot and then its result.
    enum class ConnectionsFlow { oauth, slack, gitHubDevice };
    // What a "success" answer carries: the status text, nothing, or (the call log) success always.
    enum class ConnectionsAnswer { statusMessage, noMessage, alwaysSuccess };
    using ConnectionsOperation = std::function<boost::asio::awaitable<void>(ConnectionsSettingsViewModel&)>;
    boost::asio::awaitable<void> loadConnectionsSettingsAndSendInit();
    void observeConnectionsChanges();
    void wireConnectionFlowCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireConnectionRowCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireProviderProfileCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireConnectionReconnectCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireConnectionIconCallbacks(ReactConnectionsSettingsWebView& bridge);
    void wireLocalServerCallbacks(ReactConnectionsSettingsWebView& bridge);
    // Runs `operation` in a task holding the window, then answers through the bridge set now.
    void startConnectionsOperation(std::string name, const std::string& requestId, ConnectionsOperation operation,
                                   ConnectionsAnswer answer);
    boost::asio::awaitable<void> runConnectionsOperation(std::shared_ptr<ReactConnectionsSettingsWebView> bridge,
                                                         std::string requestId, ConnectionsOperation operation,
                                                         ConnectionsAnswer answer);
    // The snapshot through the bridge set now, then the result through `bridge`; nothing without `bridge`.
    void answerConnectionsRequest(const std::shared_ptr<ReactConnectionsSettingsWebView>& bridge, const std::string& requestId,
                                  ConnectionsAnswer answer) const;
    void performConnectionsStartFlow(ConnectionsFlow flow, const std::string& requestId, const std::string& serverUrl,
                                     const std::string& friendlyName, const std::optional<std::string>& description);
    void performConnectionsRefreshTools(const std::string& requestId, const std::string& connectionId);
    void performConnectionsCheckConnectionStatus(const std::string& requestId, const std::string& connectionId);
    void performConnectionsUpdateConnectionMetadata(const std::string& requestId, const std::string& connectionId,
                                                    const std::string& friendlyName, const std::optional<std::string>& description);
    void performConnectionsUpdatePolicy(const std::string& requestId, const MCPConnection& connection, const std::string& toolName,
                                        const std::string& policy);
    void performConnectionsRegisterManualToken(const std::string& requestId, const std::string& serverUrl,
                                               const std::string& friendlyName, const std::optional<std::string>& description,
                                               const std::string& bearerToken);
    // Asks first, on a sheet of the settings window.
    void performConnectionsDeleteConnection(const std::string& requestId, const std::string& connectionId);
    boost::asio::awaitable<void> confirmAndDeleteConnection(std::shared_ptr<ReactConnectionsSettingsWebView> bridge,
                                                            std::string requestId, MCPConnection connection,
                                                            std::shared_ptr<platform::Alert> alert);
    void performConnectionsSetGmailTransport(const std::string& requestId, const std::string& transport);
    void performConnectionsRefreshCallLog(const std::string& requestId);
    void cancelConnectionsFlow(const std::string& requestId, void (ConnectionsSettingsViewModel::*cancel)());
    void performConnectionsSetIcon(const std::string& requestId, const std::string& connectionId, const std::string& source);
    void performConnectionsChooseIconFile(const std::string& requestId, const std::string& connectionId);
    void performConnectionsClearIcon(const std::string& requestId, const std::string& connectionId);
    boost::asio::awaitable<void> encodeAndSetConnectionIcon(std::string requestId, MCPConnection connection, std::string file);
    // The local-server requests.
    using LocalServerAction = std::function<boost::asio::awaitable<void>(ConnectionsSettingsViewModel&, MCPConnection)>;
    void handleLocalServerIntent(const LocalServerIntent& intent);
    void runLocalServerAction(const std::string& requestId, const std::string& connectionId, LocalServerAction action);
    void runLocalServerAction(const std::string& requestId, ConnectionsOperation action);
    static std::optional<std::string> validateLocalServerRegistration(const LocalServerRegistration& registration,
                                                                      const std::map<std::string, std::string>& secretValues);

    // The connections pane's provider-profile and reconnect requests.
    // The profile (and grant) of a request, as listed; none after answering the request's error.
    std::optional<ProviderProfileSummary> connectionsProfileForRequest(const ReactConnectionsSettingsWebView& bridge,
                                                                        const std::string& requestId, const std::string& profileId,
                                                                        std::optional<std::int64_t> expectedRevision) const;
    // The label check first, then the profile.
    std::optional<ProviderProfileSummary> connectionsGrantProfileForRequest(const ReactConnectionsSettingsWebView& bridge,
                                                                             const std::string& requestId, const std::string& profileId,
                                                                             const std::string& workspaceLabel) const;
    std::optional<ProviderProfileWorkspaceGrantSummary> connectionsGrantForRequest(const ReactConnectionsSettingsWebView& bridge,
                                                                                   const std::string& requestId,
                                                                                   const ProviderProfileSummary& profile,
                                                                                   const std::string& grantId,
                                                                                   std::int64_t expectedRevision) const;
    std::optional<MCPConnection> connectionsRowForRequest(const ReactConnectionsSettingsWebView& bridge, const std::string& requestId,
                                                          const std::string& connectionId) const;
    // Runs `change`, then a snapshot and the result: "success" with the status text when
    // `successCarriesMessage`, "error" with the error text.
    boost::asio::awaitable<void> runProviderProfileChange(std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId,
                                                          boost::asio::awaitable<bool> change, bool successCarriesMessage);
    // Asks on a sheet; the change only after the first button.
    boost::asio::awaitable<void> confirmProviderProfileChange(std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId,
                                                              std::shared_ptr<platform::Alert> alert,
                                                              std::function<boost::asio::awaitable<bool>()> change);
    void answerChosenWorkspaceFolder(const std::string& requestId, const std::string& profileId, platform::ModalResponse response,
                                     const std::vector<std::string>& urls);
    // Runs `action` on the connections view model, then a snapshot and its outcome.
    boost::asio::awaitable<void> runConnectionsAction(std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId,
                                                      boost::asio::awaitable<void> action);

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
    std::shared_ptr<ReactModelsSettingsWebView> modelsWebView;
    // The one writer of the model settings, shared by every pane that changes them.
    std::shared_ptr<ModelSettingsWriter> modelSettingsWriter;
    std::shared_ptr<ModelDownloadViewModel> modelsViewModel;
    std::int64_t modelsLoadGeneration = 0;
    runtime::Subscription modelsChangeCancellable;
    std::map<std::string, runtime::TaskId> modelsLogStreamTasks;
    std::shared_ptr<ReactConnectionsSettingsWebView> connectionsWebView;
    std::shared_ptr<ConnectionsSettingsViewModel> connectionsViewModel;
    std::shared_ptr<ProviderProfilesViewModel> providerProfilesViewModel;
    std::int64_t connectionsLoadGeneration = 0;
    runtime::Subscription connectionsObserverCancellable;
    runtime::Subscription providerProfilesObserverCancellable;
    // The canonical folders the folder panel gave for each profile in this window: the only ones a
    // workspace grant may name.
    std::map<std::string, std::set<std::string>> connectionsChosenWorkspaceRoots;
};

} // namespace nuvlo
