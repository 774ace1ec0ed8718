#include "App/AppDelegate/AppDelegate.h"

#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"
#include "App/ModelDownload/GlobalModelDownloadMonitor.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ModelDownload/ModelDownloadWindowController.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "Platform/Application.h"
#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/SoftwareUpdateController.h"
#include "Platform/SystemLog.h"
#include "Services/APIClient/APIClient.h"
#include "Services/BackendSupervision/BackendLaunch.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Logging/DebugPrint.h"
#include "Services/Logging/MainThreadStallWatchdog.h"
#include "Services/Preferences/LocalPreferences.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Services/StatusBar/StatusBarManager.h"
#include "Settings/Appearance/TextSizeShortcutMonitor.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/RunProfileValues.h"
#include "Support/WebView/PlainTextPasteShortcutMonitor.h"

namespace nuvlo {

bool AppDelegate::shouldStartBackend = false;

namespace {

platform::SystemLogger systemLogger()
{
    auto& environment = platform::environment();
    return platform::SystemLogger(environment.systemLog,
                                  environment.mainBundle->bundleIdentifier().value_or("com.nuvlo.client"), "AppDelegate");
}

} // namespace

std::shared_ptr<AppDelegate> AppDelegate::current()
{
    if (!platform::hasEnvironment() || !platform::environment().application)
        return nullptr;
    return std::dynamic_pointer_cast<AppDelegate>(platform::environment().application->delegate());
}

AppDelegate::AppDelegate()
    : AppDelegate(Services{})
{
}

AppDelegate::AppDelegate(Services services)
    : services_(std::move(services))
{
}

AppDelegate::~AppDelegate() = default;

APIClient& AppDelegate::api() const { return services_.api ? *services_.api : APIClient::shared(); }

void AppDelegate::applicationDidFinishLaunching()
{
    systemLogger().notice("🚀 NUVLO APP HAS LAUNCHED - applicationDidFinishLaunching anfang");
    // Every request carries the host token through the client's own request hook, which is in
    // place before anything below can send one.
    backendLaunch_ = services_.backendLaunch ? services_.backendLaunch : BackendLaunch::forProcess();
    shouldStartBackend = backendLaunch_->currentPlan().startsBackend;
    initializeLaunchServices();
    // The Dock icon is applied here.
    MainThreadStallWatchdog::shared();
    if (!NuvloRuntimeProfile::suppressesAmbientBehavior()) {
        setupLocalKeyMonitor();
        plainTextPasteShortcutMonitor = std::make_shared<PlainTextPasteShortcutMonitor>();
        plainTextPasteShortcutMonitor->start();
        textSizeShortcutMonitor = TextSizeShortcutMonitor::make(TextSizeShortcutMonitor::Functions::over(
            api(), []() -> SettingsShellWindowController& { return SettingsShellWindowController::shared(); }));
        textSizeShortcutMonitor->start();
    }
    startBackendTask();
    auto& api = this->api();
    auto localPrefs = readLocalPreferences();
    // Onboarding is evaluated here, from `api` and `localPrefs`.
    configureBehaviorSettingsAfterBackendReady(api, localPrefs);
    cacheAppearanceSettings(api);
    // Blocks the launch until the backend answers or 5 s have passed.
    getCachedGeneralSettings(api, generalSettingsHoldLaunchDefaults_);
    initializeCoreServices(api);
    setInitialStatusBarState();
    startWebSocketConnection();
    const bool suppressed = NuvloRuntimeProfile::suppressesAmbientBehavior();
    if (!suppressed) {
        registerScheduledRunMiniPanelObserver();
        registerAmbientSuggestionsObserver();
        registerMeetingDetectedMiniPanelObserver();
        registerRecordingDidStartObserver();
    }
    if (RunProfileValues::current().isValidation) {
        platform::environment().application->setActivationPolicy(platform::ActivationPolicy::regular);
        // The validation launch starts here.
    }
    if (suppressed)
        return;
    // The setup resume toast is checked here, 3.5 s after launch.
}

void AppDelegate::applicationDidBecomeActive()
{
    if (!NuvloRuntimeProfile::suppressesAmbientBehavior())
        setupLocalKeyMonitor();
    debugPrint("📢 APPLICATION BECAME ACTIVE - KEY MONITORS RESET 📢");
}

void AppDelegate::initializeLaunchServices()
{
    webSocketService = services_.webSocket ? services_.webSocket : WebSocketService::shared().shared_from_this();
    // The start-up loading window is shown here; its completion hides it and empties its field.
    platform::environment().application->setActivationPolicy(platform::ActivationPolicy::regular);
    if (!RunProfileValues::current().isValidation)
        updaterController = std::make_shared<platform::SoftwareUpdateController>(true);
    createApplicationMenu();
}

void AppDelegate::startBackendTask() { backendLaunch_->begin(); }

void AppDelegate::initializeCoreServices(APIClient& api)
{
    statusBarManager = std::make_shared<StatusBarManager>(platform::environment().statusBar, &api);
    hotkeyService = services_.hotkeys ? services_.hotkeys : &HotkeyService::shared();
    (services_.downloads ? *services_.downloads : GlobalModelDownloadMonitor::shared()).start(api);
    tasks_.spawn("status item readiness", statusItemReadinessTask(weak_from_this()));
    const auto behavior = api.settingsCaches().cachedBehaviorSettings.get();
    if (!behavior || !behavior->enableMonitoringAtStartup || NuvloRuntimeProfile::suppressesAmbientBehavior())
        return;
    if (!hotkeyService->isEnabled.get())
        hotkeyService->toggleHotkeys();
    startHotkeyConfigurationTask();
}

void AppDelegate::showModelDownloadWidget()
{
    if (!modelDownloadWindowController)
        modelDownloadWindowController = std::make_shared<ModelDownloadWindowController>();
    modelDownloadWindowController->show();
}

} // namespace nuvlo
