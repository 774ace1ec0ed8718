// The application's delegate: it brings the program up in one fixed order, owns the long-lived
// window controllers, monitors and observer tokens, and takes the program down again. Other
// parts reach it through the shared application's delegate. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/Application.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Preferences/LocalPreferences.h"
#include "Services/Settings/LockedCache.h"

namespace nuvlo::platform {
class SoftwareUpdateController;
class Window;
} // namespace nuvlo::platform

namespace nuvlo {

class AmbientSuggestionsPanelWindowController;
class APIClient;
class APIKeyPreferenceManager;
class AuthService;
class BackendLaunch;
struct DetectedMeetingInfo;
class GlobalModelDownloadMonitor;
class HotkeyService;
class MeetingDetectedMiniPanelWindowController;
struct DetectedMeetingInfo;
class ModelDownloadWindowController;
class OnboardingEvaluator;
class PlainTextPasteShortcutMonitor;
class ScheduledRunMiniPanelWindowController;
class SettingsShellWindowController;
class SetupAssistantResumeToastWindowController;
class SetupAssistantWebView;
struct SetupAssistantPendingStateModel;
class SetupPermissionsWebView;
struct SetupPermissionsStatusSnapshot;
class SetupTaskPaneController;
class StartupLoadingWindowController;
class StatusBarManager;
class TextSizeShortcutMonitor;
class URLDispatcher;
class ValidationFixtureCommands;
class ValidationLaunch;
class WebSocketService;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class AppDelegate : public platform::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // What the launch works with; each empty one is the process's shared one.
    struct Services {
        APIClient* api = nullptr;
        std::shared_ptr<WebSocketService> webSocket;
        HotkeyService* hotkeys = nullptr;
        GlobalModelDownloadMonitor* downloads = nullptr;
        // Made at launch for the process when none is given.
        std::shared_ptr<BackendLaunch> backendLaunch;
        // The account session and its key preference, both or neither, that the settings window
        // of a delegate given a client shows; the process's when not given.
        AuthService* auth = nullptr;
        APIKeyPreferenceManager* apiKeyPreferences = nullptr;
    };

    static constexpr std::string_view logContext = "AppDelegate";
    // The line the key monitor writes for each Escape key typed into the application's windows.
    static constexpr std::string_view escapeLine = "🚨🚨🚨 ESCAPE KEY PRESSED - LOCAL MONITOR 🚨🚨🚨";
    static constexpr std::uint16_t escapeKeyCode = 53;
    // After the launch, the check whether the "Resume Setup" toast is due.
    static constexpr std::chrono::milliseconds setupResumeCheckDelay{3500};

    // The installed application's delegate when it is an AppDelegate; none otherwise.
    static std::shared_ptr<AppDelegate> current();

    AppDelegate();
    explicit AppDelegate(Services services);
    ~AppDelegate() override;

    // The client the delegate was given, else the process's.
    APIClient& api() const;

    // Written once by the launch: the normal profile without "--no-backend-startup".
    static bool shouldStartBackend;

    // Absent until the core services are set up.
    std::shared_ptr<StatusBarManager> statusBarManager;
    HotkeyService* hotkeyService = nullptr;
    std::shared_ptr<WebSocketService> webSocketService;
    // Emptied when the window reports completion.
    std::shared_ptr<StartupLoadingWindowController> startupLoadingWindow;
    runtime::Subscription escapeKeyMonitor;
    runtime::Subscription localKeyMonitor;
    std::shared_ptr<PlainTextPasteShortcutMonitor> plainTextPasteShortcutMonitor;
    std::shared_ptr<TextSizeShortcutMonitor> textSizeShortcutMonitor;
    // The setup windows while they are open, with their shortcuts, collapse, the setup page's
    // container and the pages (each owned by its window), and the resume toast once first offered.
    std::shared_ptr<platform::Window> setupAssistantWindow;
    std::shared_ptr<SetupTaskPaneController> setupTaskPaneController;
    std::shared_ptr<platform::Window> setupPermissionsWindow;
    std::shared_ptr<WindowKeyboardShortcuts> setupAssistantKeyboardShortcuts;
    std::shared_ptr<WindowKeyboardShortcuts> setupPermissionsKeyboardShortcuts;
    std::shared_ptr<WindowCollapseController> setupAssistantCollapseController;
    std::shared_ptr<WindowCollapseController> setupPermissionsCollapseController;
    std::weak_ptr<SetupAssistantWebView> setupAssistantThemeCoordinator;
    std::weak_ptr<SetupPermissionsWebView> setupPermissionsThemeCoordinator;
    std::shared_ptr<SetupAssistantResumeToastWindowController> setupAssistantResumeToastController;
    bool hasShownSetupAssistantResumeToastThisLaunch = false;
    std::shared_ptr<ModelDownloadWindowController> modelDownloadWindowController;
    std::shared_ptr<ScheduledRunMiniPanelWindowController> scheduledRunMiniPanelController;
    runtime::Subscription scheduledRunMiniPanelObserverToken;
    std::shared_ptr<AmbientSuggestionsPanelWindowController> ambientSuggestionsPanelController;
    // The proactive-suggestions panel's controller, made on first use.
    AmbientSuggestionsPanelWindowController& ambientSuggestionsPanel();
    // Makes the panel on first use, de-miniaturises it and brings it to the front when hidden.
    void showAmbientSuggestionsPanel();
    runtime::Subscription ambientSuggestionsObserverToken;
    std::shared_ptr<MeetingDetectedMiniPanelWindowController> meetingDetectedMiniPanelController;
    // Dropped at termination, the detected-meeting panel's controller lives on here until its fade
    // has run: its destructor would order the panel out at once.
    std::shared_ptr<MeetingDetectedMiniPanelWindowController> fadingMeetingDetectedMiniPanelController;
    runtime::Subscription meetingDetectedObserverToken;
    runtime::Subscription recordingDidStartObserverToken;
    // The normal profile only.
    std::shared_ptr<platform::SoftwareUpdateController> updaterController;

    void applicationDidFinishLaunching() override;
    void applicationDidBecomeActive() override;
    bool applicationShouldTerminate() override { return true; }
    void applicationWillTerminate() override;
    // URLs the application was asked to open: each goes to the URL dispatcher.
    void applicationOpenURLs(const std::vector<std::string>& urls);

    // The application menu, installed as the main menu; built once by the launch.
    void createApplicationMenu();
    // The quit item: through the status item's quit when it exists, which asks the backend to shut
    // down first; otherwise the application terminates at once.
    void quitNuvlo();
    // The preferences item: the settings window.
    void openSettings();
    // The model-download panel, made on first use and kept.
    void showModelDownloadWidget();
    // (Re)installs the key monitor that notes Escape in the application's own windows.
    void setupLocalKeyMonitor();
    // The microphone authorisation in words.
    std::string checkMicrophonePermissions() const;

    // Chooses the setup window to open, if any; returns at once.
    void evaluateOnboardingStatus(APIClient& api, const std::optional<LocalPreferences>& localPrefs);
    // The tasks that configure the program once the backend answers; each returns at once.
    void configureBehaviorSettingsAfterBackendReady(APIClient& api, std::optional<LocalPreferences> localPrefs);
    void cacheAppearanceSettings(APIClient& api);
    void setInitialStatusBarState();
    void startWebSocketConnection();

    // The setup's windows and toast. The first two check the permissions in a task of their own.
    // The setup assistant, or first the permissions window while a permission is missing (unless
    // the run profile skips that gate).
    void presentPrimarySetupAssistantFlowFromDelegate();
    // The permissions window of a returning user, only while a permission is missing.
    void presentSetupPermissionsWindowIfRequiredFromDelegate();
    // Each brings an open window forward instead of opening a second. The permissions window's
    // continue step opens the setup assistant when `continueToSetupAssistant`.
    void presentSetupPermissionsWindowFromDelegate(bool autoPresented, bool continueToSetupAssistant,
                                                   bool isReturningUserCheck);
    void presentSetupAssistantWindowFromDelegate();
    // Loads the pending state in a task, then offers the toast.
    void presentSetupAssistantResumeToastIfPendingFromDelegate();
    // Once per launch, when a setup is pending and its reminder was not dismissed; "don't remind"
    // goes through `state`.
    void presentSetupAssistantResumeToastFromDelegate(std::shared_ptr<SetupAssistantPendingStateModel> state);
    // The setup assistant window grows downward to 90 % of its screen's visible height.
    void growSetupAssistantWindowForConversation();
    // Opens a new instance of the application's bundle, then quits whatever came of it.
    void restartApplicationFromSetupAssistant();

    // Opens a detected meeting's join link with the user's handler when it is a web or call link;
    // any other is only noted. The start of a detected meeting goes on either way.
    void openDetectedMeetingJoinLink(const DetectedMeetingInfo& meeting);

    // The observers that open the small panels on the backend's events, each installed once.
    void registerScheduledRunMiniPanelObserver();
    void registerAmbientSuggestionsObserver();
    void registerMeetingDetectedMiniPanelObserver();
    // "meeting_detected" shows a card or, for "auto_start", launches at once; an expired prompt's
    // card goes.
    void handleMeetingDetectedWSEvent(const std::string& eventType, const boost::json::object& json);
    MeetingDetectedMiniPanelWindowController& ensureMeetingDetectedMiniPanelController();
    // Tells the backend the prompt was joined, opens its join link when it is a web or call link,
    // and shows the meeting window. Nothing without a status-bar manager.
    void launchDetectedMeeting(const DetectedMeetingInfo& meeting);
    void registerRecordingDidStartObserver();

private:
    using PermissionStep = std::function<void(AppDelegate&, const SetupPermissionsStatusSnapshot&)>;

    void initializeLaunchServices();
    void initializeCoreServices(APIClient& api);
    void startBackendTask();
    void startHotkeyConfigurationTask();
    void startFeatureAutostarts(APIClient& api);

    // The settings window over the delegate's client: the process's one when the delegate was
    // given none, else one of its own, made on first use.
    SettingsShellWindowController& settingsWindow();
    std::function<SettingsShellWindowController&()> settingsWindowAccess();
    void afterPermissionCheck(std::string name, PermissionStep step);
    // Stores `window` in `field` until it closes, runs `cleanup` as it is about to close, and shows it.
    void keepSetupWindow(std::shared_ptr<platform::Window> AppDelegate::*field, std::shared_ptr<platform::Window> window,
                         std::function<void(AppDelegate&)> cleanup);
    void showSetupPermissionsLoadFailureAlert();
    void scheduleSetupResumeCheck();

    static boost::asio::awaitable<void> behaviorTask(std::weak_ptr<AppDelegate> weak, bool monitoringAtLaunch);
    static boost::asio::awaitable<void> hotkeyConfigurationTask(std::weak_ptr<AppDelegate> weak);
    static boost::asio::awaitable<void> appearanceTask(std::weak_ptr<AppDelegate> weak);
    static boost::asio::awaitable<void> statusItemReadinessTask(std::weak_ptr<AppDelegate> weak);
    static boost::asio::awaitable<void> launchDefaultsRereadTask(std::weak_ptr<AppDelegate> weak);
    static boost::asio::awaitable<void> socketTask(std::weak_ptr<AppDelegate> weak);
    static boost::asio::awaitable<void> hideStartupLoadingWindow(std::weak_ptr<AppDelegate> weak);

    Services services_;
    std::shared_ptr<BackendLaunch> backendLaunch_;
    std::unique_ptr<OnboardingEvaluator> onboarding_;
    std::unique_ptr<ValidationLaunch> validationLaunch_;
    std::shared_ptr<ValidationFixtureCommands> validationCommands_;
    // The launch's reads of these failed and left the built-in defaults in their caches: those writes.
    std::optional<CacheWrite> generalSettingsDefaultsWrite_;
    std::optional<CacheWrite> appearanceDefaultsWrite_;
    std::shared_ptr<SettingsShellWindowController> settingsWindow_;
    // The callbacks of a delegate given a client go to it and its account session.
    std::unique_ptr<URLDispatcher> urlDispatcher_;
    runtime::TaskScope tasks_{"AppDelegate"};
};

} // namespace nuvlo
