#include "App/AppDelegate/AppDelegateTest.h"

#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "App/PowerUserGuide/PowerUserGuideWindowController.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "App/VoiceMode/VoiceModeWindowController.h"

#include "App/StartupLoading/StartupLoadingWindowController.h"
#include "App/Wiring/ServiceWiring.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/BackendSupervision/BackendLaunch.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/ConversationWindowsReset.h"
#include "Support/DateDisplayPreferenceStore.h"
#include "Support/StandInBackend/DefaultHotkeySettings.h"
#include "Support/Windows/PageWindowHost.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo::testing {

namespace {

std::unique_ptr<platform::headless::HeadlessPlatform> makePlatform(const std::filesystem::path& home,
                                                                    const std::optional<std::string>& bundleName)
{
    boost::json::object info{{"CFBundleIdentifier", "com.nuvlo.client"}};
    if (bundleName)
        info["CFBundleName"] = *bundleName;
    const auto bundlePath = home / "Applications/Nuvlo.app";
    return std::make_unique<platform::headless::HeadlessPlatform>(
        std::make_shared<platform::headless::HeadlessBundle>(bundlePath, bundlePath / "Contents/Resources", std::move(info)),
        platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.string()}}),
        std::make_shared<platform::headless::CapturedOutputStream>());
}

} // namespace

AppDelegateTest::AppDelegateTest(std::optional<std::string> bundleName, RunProfileValues profile,
                                 bool backendURLOption)
    : platform(makePlatform(home.path(), bundleName))
    , previousProfile_(RunProfileValues::current())
    , standaloneVisibleBefore_(MeetingPresentationCoordinator::shared().isStandaloneVisible())
    , boardVisibleBefore_(MeetingPresentationCoordinator::shared().isBoardVisible())
{
    RunProfileValues::setCurrent(std::move(profile));
    if (backendURLOption)
        clientArguments = {"NuvloClient", "--backend-url", backend->url()};
    platform::installEnvironment(platform->environment());
    AestheticSystem::restoreInitialValues();
    DateDisplayPreferenceStore::shared().update(DateDisplayStyle::relative);
    platform::SystemLogger launchLog(platform->systemLog, "com.nuvlo.client", "BackendLaunch");
    monitor = std::make_shared<BackendResponsivenessMonitor>(BackendResponsivenessMonitor::linkTo(client()),
                                                             platform->application, platform->alerts, launchLog);
    auto backendLaunch = std::make_shared<BackendLaunch>(
        BackendLaunch::Plan{},
        BackendLaunch::Dependencies{nullptr, monitor, platform->processes, platform->processInfo, client(), launchLog});
    socket = std::make_shared<WebSocketService>(client());
    // The backend stores the default bindings, as the stand-in program does; the hot-key service's
    // own monitors are there before the launch adds any.
    backend->seedSettings("/settings/hotkeys", defaultHotkeySettings());
    hotkeys = HotkeyService::make(client(), nullptr);
    hotkeyServiceMonitors = platform->keyEvents->localMonitorCount();
    // The process's voice mode, on this test's client and platform.
    VoiceModeCoordinator::sharedSlot() = VoiceModeCoordinator::make(client());
    apiKeyPreferences = APIKeyPreferenceManager::make(client());
    AuthService::Configuration account;
    account.backend = &client();
    account.preferences = apiKeyPreferences.get();
    auth = std::make_unique<AuthService>(std::move(account));
    delegate = std::make_shared<AppDelegate>(AppDelegate::Services{&client(), socket, hotkeys.get(), downloads.get(),
                                                                   backendLaunch, auth.get(), apiKeyPreferences.get()});
    platform->application->setDelegate(delegate);
    hotkeyStateTap_ = platform->notifications->addObserver(std::string(hotkeyStateChangedNotification),
                                                           [this](const platform::Notification&) { ++hotkeyStateChanges_; });
}

AppDelegateTest::~AppDelegateTest()
{
    hotkeyStateTap_ = {};
    // A test that ended the process as main() does has let the platform go already.
    if (platform)
        platform->application->setDelegate(nullptr);
    ServiceWiring::remove();
    // As the quit does: the page windows kept by the process (the upload window, the result
    // widget) close with their pages while the platform still exists.
    PageWindowHost::closeAll();
    delegate.reset();
    // The process's panels a test's delegate made are over its client, and go with it.
    VoiceModeWindowController::sharedSlot().reset();
    PowerUserGuideWindowController::sharedSlot().reset();
    if (auto& voice = VoiceModeCoordinator::sharedSlot()) {
        voice->stopForTermination();
        voice.reset();
    }
    downloads.reset();
    socket.reset();
    monitor.reset();
    hotkeys.reset();
    // The tasks cancelled with their owners unwind while the client and the platform still exist.
    env.settle();
    // Then the end main() has: the workers stop, so what is still in flight (a read the stand-in
    // holds, of a task that holds its owner) ends, and its task unwinds before the platform goes.
    env.runtime().shutdownWorkers();
    env.runUntilIdle();
    // main() runs nothing after its quit; here the loop ran on, and a task that held its owner (a
    // hot-key press waiting on a read) may have opened a window since: it closes on this runtime,
    // not in the next test's.
    PageWindowHost::closeAll();
    testing::closeConversationWindows();
    env.runUntilIdle();
    // The account session is the process's in main(): a sign-in still under way in a closed
    // window's task may use it until that task has unwound.
    auth.reset();
    apiKeyPreferences.reset();
    env.runUntilIdle();
    RunProfileValues::setCurrent(previousProfile_);
    auto& presentation = MeetingPresentationCoordinator::shared();
    presentation.setStandaloneVisible(standaloneVisibleBefore_);
    presentation.setBoardVisible(boardVisibleBefore_);
    // A launch loads the backend's appearance into the process-wide values; the next test starts
    // from the defaults.
    AestheticSystem::restoreInitialValues();
    env.resetPlatformEnvironment();
    env.runUntilIdle();
}

void AppDelegateTest::launch()
{
    env.whileBlocked(std::chrono::seconds(6), [&] { delegate->applicationDidFinishLaunching(); });
}

void AppDelegateTest::runFor(runtime::Duration span)
{
    const auto until = env.clock().now() + span;
    while (env.clock().now() < until)
        env.fastForwardBy(std::chrono::milliseconds(250));
}

void AppDelegateTest::terminate()
{
    env.whileBlocked(std::chrono::seconds(3), [&] { platform->application->terminate(); });
}

void AppDelegateTest::scriptVoiceModeReady()
{
    backend->script("GET", "/voice-mode/status",
                    {ScriptedAnswer::json(200, R"({"pack":{"state":"installed"},"settings":{"enabled":false},"session_active":false})")});
    WebSocketScript voice;
    voice.echo = false;
    voice.frames = {{false, R"({"type":"ready"})"}};
    backend->scriptWebSocket("/voice-mode/ws", voice);
}

std::size_t AppDelegateTest::launchMonitors() const
{
    const auto& window = delegate->startupLoadingWindow;
    const bool windowShortcuts = window && window->keyboardShortcuts() && window->keyboardShortcuts()->isInstalled();
    return platform->keyEvents->localMonitorCount() - hotkeyServiceMonitors - (windowShortcuts ? 1 : 0) - setupWindowMonitors();
}

std::size_t AppDelegateTest::setupWindowMonitors() const
{
    std::size_t count = 0;
    for (const auto& shortcuts : {delegate->setupAssistantKeyboardShortcuts, delegate->setupPermissionsKeyboardShortcuts})
        count += shortcuts && shortcuts->isInstalled() ? 1 : 0;
    return count;
}

std::string AppDelegateTest::printed() const { return platform->processInfo->capturedOutput()->text(); }

} // namespace nuvlo::testing
