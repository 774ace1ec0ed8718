#include "App/AppDelegate/AppDelegate.h"

#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ModelDownload/GlobalModelDownloadMonitor.h"
#include "App/ModelDownload/ModelDownloadWindowController.h"
#include "App/Onboarding/OnboardingEvaluator.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "App/StartupLoading/StartupLoadingViewModel.h"
#include "App/StartupLoading/StartupLoadingWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/URLCallbacks/GetURLEventHandler.h"
#include "App/URLCallbacks/RuntimeDockIcon.h"
#include "App/URLCallbacks/URLDispatcher.h"
#include "App/Wiring/ServiceWiring.h"
#include "App/Validation/ValidationLaunch.h"
#include "Platform/Application.h"
#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/SoftwareUpdateController.h"
#include "Platform/SystemLog.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/BackendSupervision/BackendLaunch.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Preferences/LocalPreferences.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Account/AccountSettingsPane.h"
#include "Settings/Account/AccountSettingsViewModel.h"
#include "Settings/Appearance/TextSizeShortcutMonitor.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Logging/MainThreadStallWatchdog.h"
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
    GetURLEventHandler::registerInNormalProfile(*platform::environment().application,
                                                [](const std::vector<std::string>& urls) {
                                                    if (auto self = AppDelegate::current())
                                                        self->applicationOpenURLs(urls);
                                                });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationOpenURLs(const std::vector<std::string>& urls)
{
    if (!services_.api) {
        URLDispatcher::shared().open(urls);
        return;
    }
    if (!urlDispatcher_) {
        urlDispatcher_ = std::make_unique<URLDispatcher>(nullptr);
        urlDispatcher_->handTo(services_.auth, services_.api);
    }
    urlDispatcher_->open(urls);
}

APIClient& AppDelegate::api() const { return services_.api ? *services_.api : APIClient::shared(); }

SettingsShellWindowController& AppDelegate::settingsWindow()
{
    if (!services_.api)
        return SettingsShellWindowController::shared();
    if (!settingsWindow_)
        settingsWindow_ = SettingsShellWindowController::make(
            *services_.api, services_.webSocket ? services_.webSocket : WebSocketService::shared().shared_from_this(),
            [client = services_.api] {
                auto options = WebViewBackendAccess::defaultOptions();
                options.backendPortProvider = [client] { return WebViewBackendAccess::portOf(*client); };
                return options;
            });
    if (services_.auth && services_.apiKeyPreferences)
        settingsWindow_->pane<AccountSettingsPane>().useAccountSettingsViewModel(
            std::make_shared<AccountSettingsViewModel>(*services_.auth, *services_.apiKeyPreferences));
    return *settingsWindow_;
}

std::function<SettingsShellWindowController&()> AppDelegate::settingsWindowAccess()
{
    return [weak = weak_from_this()]() -> SettingsShellWindowController& {
        const auto self = weak.lock();
        return self ? self->settingsWindow() : SettingsShellWindowController::shared();
    };
}

void AppDelegate::applicationDidFinishLaunching()
{
    systemLogger().notice("🚀 NUVLO APP HAS LAUNCHED - applicationDidFinishLaunching anfang");
    // The services reach the windows only through what is installed here.
    ServiceWiring::install(api(), settingsWindowAccess());
    // Every request carries the host token through the client's own request hook, which is in
    // place before anything below can send one.
    backendLaunch_ = services_.backendLaunch ? services_.backendLaunch : BackendLaunch::forProcess();
    shouldStartBackend = backendLaunch_->currentPlan().startsBackend;
    initializeLaunchServices();
    RuntimeDockIcon::applyRuntimeCircularDockIcon();
    MainThreadStallWatchdog::shared();
    if (!NuvloRuntimeProfile::suppressesAmbientBehavior()) {
        setupLocalKeyMonitor();
        plainTextPasteShortcutMonitor = std::make_shared<PlainTextPasteShortcutMonitor>();
        plainTextPasteShortcutMonitor->start();
        textSizeShortcutMonitor =
            TextSizeShortcutMonitor::make(TextSizeShortcutMonitor::Functions::over(api(), settingsWindowAccess()));
        textSizeShortcutMonitor->start();
    }
    startBackendTask();
    auto& api = this->api();
    auto localPrefs = readLocalPreferences();
    evaluateOnboardingStatus(api, localPrefs);
    configureBehaviorSettingsAfterBackendReady(api, localPrefs);
    cacheAppearanceSettings(api);
    // Blocks the launch until the backend answers or 5 s have passed.
    getCachedGeneralSettings(api, generalSettingsDefaultsWrite_);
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
        validationLaunch_ = std::make_unique<ValidationLaunch>();
        validationLaunch_->configureValidationLaunch(api);
    }
    if (suppressed)
        return;
    scheduleSetupResumeCheck();
}

void AppDelegate::evaluateOnboardingStatus(APIClient& api, const std::optional<LocalPreferences>& localPrefs)
{
    const auto weak = weak_from_this();
    const auto hook = [weak](void (AppDelegate::*present)()) {
        return [weak, present] {
            if (auto self = weak.lock())
                ((*self).*present)();
        };
    };
    onboarding_ = std::make_unique<OnboardingEvaluator>(OnboardingEvaluator::SetupHooks{
        .presentSetupPermissionsWindowIfRequired = hook(&AppDelegate::presentSetupPermissionsWindowIfRequiredFromDelegate),
        .presentPrimarySetupAssistantFlow = hook(&AppDelegate::presentPrimarySetupAssistantFlowFromDelegate),
        .presentSetupAssistantResumeToast =
            [weak](std::shared_ptr<SetupAssistantPendingStateModel> state) {
                if (auto self = weak.lock())
                    self->presentSetupAssistantResumeToastFromDelegate(std::move(state));
            },
    });
    onboarding_->evaluateOnboardingStatus(api, localPrefs);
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
    APIClient* client = &api();
    startupLoadingWindow = StartupLoadingWindowController::make([client] { return client->fetchStartupStatus(); });
    if (const auto& viewModel = startupLoadingWindow->viewModel())
        viewModel->onCompletionCallback = [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->tasks_.spawn("start-up window end", hideStartupLoadingWindow(weak));
        };
    platform::environment().application->setActivationPolicy(platform::ActivationPolicy::regular);
    if (!RunProfileValues::current().isValidation)
        updaterController = std::make_shared<platform::SoftwareUpdateController>(true);
    createApplicationMenu();
}

boost::asio::awaitable<void> AppDelegate::hideStartupLoadingWindow(std::weak_ptr<AppDelegate> weak)
{
    if (auto self = weak.lock()) {
        if (self->startupLoadingWindow)
            self->startupLoadingWindow->hideWindow();
        self->startupLoadingWindow.reset();
    }
    co_return;
}

void AppDelegate::startBackendTask() { backendLaunch_->begin(); }

void AppDelegate::initializeCoreServices(APIClient& api)
{
    hotkeyService = services_.hotkeys ? services_.hotkeys : &HotkeyService::shared();
    statusBarManager = StatusBarManager::make(platform::environment().statusBar, &api, hotkeyService, services_.webSocket);
    statusBarManager->settingsWindow = settingsWindowAccess();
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
        modelDownloadWindowController = std::make_shared<ModelDownloadWindowController>(api());
    modelDownloadWindowController->show();
}

} // namespace nuvlo
