// The setup windows and the "Resume Setup" toast as the launch opens them: the onboarding check
// chooses the window from the permissions and the backend's state, the windows' sizes, limits,
// continue step, growth and restart, and 3.5 s after launch the toast is offered once, at the
// status item, when a setup is pending.
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/Onboarding/SetupAssistantResumeToastWebView.h"
#include "App/Onboarding/SetupAssistantResumeToastWindowController.h"
#include "App/Onboarding/SetupTaskPaneController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "Platform/Headless/HeadlessKeyEvents.h"
#include "Platform/Headless/HeadlessStatusBar.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/Window.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

class AppDelegateSetupHookTests : public testing::AppDelegateTest {
protected:
    explicit AppDelegateSetupHookTests(RunProfileValues profile = {})
        : AppDelegateTest("Nuvlo Client", std::move(profile))
    {
        for (const char* entry : {"setup-assistant.html", "setup-permissions.html"})
            writePage("SetupAssistantWebAssets/src/entries/" + std::string(entry));
        writePage(toastPage);
    }

    static constexpr const char* toastPage = "SetupAssistantResumeToastAssets/src/entries/setup-assistant-resume-toast.html";
    std::filesystem::path resource(const std::string& path) const { return *platform->mainBundle->resourcePath() / path; }
    void writePage(const std::string& path) const
    {
        std::filesystem::create_directories(resource(path).parent_path());
        std::ofstream(resource(path)) << "<html></html>";
    }
    // The page of `window` posts one action.
    void act(const std::shared_ptr<platform::Window>& window, const std::string& page, const std::string& name)
    {
        ASSERT_TRUE(window);
        const auto webViews = window->webViews();
        ASSERT_EQ(webViews.size(), 1u);
        std::static_pointer_cast<platform::headless::HeadlessWebView>(webViews[0])->postScriptMessage(
            "setupAssistant", boost::json::object{{"name", name}},
            FileURL::fromPath(resource("SetupAssistantWebAssets/src/entries/" + page).string()), true);
        runFor(100ms);
    }
    // The same with a payload and a request id.
    void say(const std::shared_ptr<platform::Window>& window, const std::string& name, boost::json::object payload,
             const std::string& requestId)
    {
        std::static_pointer_cast<platform::headless::HeadlessWebView>(window->webViews().at(0))->postScriptMessage(
            "setupAssistant", boost::json::object{{"name", name}, {"payload", std::move(payload)}, {"requestId", requestId}},
            FileURL::fromPath(resource("SetupAssistantWebAssets/src/entries/setup-assistant.html").string()), true);
        runFor(100ms);
    }
    // Counts the action results sent into the page of `window` from now on.
    static std::shared_ptr<std::size_t> countActionResults(const std::shared_ptr<platform::Window>& window)
    {
        auto sent = std::make_shared<std::size_t>(0);
        std::static_pointer_cast<platform::headless::HeadlessWebView>(window->webViews().at(0))
            ->setEvaluationListener([sent](const platform::headless::Evaluation& evaluation) {
                *sent += evaluation.script.find("setupAssistantActionResult") != std::string::npos;
            });
        return sent;
    }
    // The toast's page posts one message.
    void toastSays(boost::json::object body)
    {
        const auto host = delegate->setupAssistantResumeToastController->webViewHost();
        ASSERT_TRUE(host);
        body.emplace("protocolVersion", 1);
        std::static_pointer_cast<platform::headless::HeadlessWebView>(host->webView())
            ->postScriptMessage("setupAssistantResumeToastBridge", std::move(body), FileURL::fromPath(resource(toastPage).string()), true);
        runFor(100ms);
    }

    void onboardingCompleted(bool completed)
    {
        backend->seedSettings("/settings/general", completed ? R"({"has_completed_onboarding":true})"
                                                             : R"({"has_completed_onboarding":false})");
    }
    void setupState(const std::string& state)
    {
        backend->script("GET", "/setup-assistant/state", {ScriptedAnswer::json(200, R"({"state":)" + state + "}")});
    }
    void grantEveryPermission()
    {
        platform->accessibility->setTrusted(true);
        platform->screenCapture->setAccessGranted(true);
        platform->scriptInterpreter->scriptResults({{.boolean = true}});
    }

    // The titles of the open setup windows, permissions window first.
    std::vector<std::string> setupWindows() const
    {
        std::vector<std::string> titles;
        for (const auto& window : {delegate->setupPermissionsWindow, delegate->setupAssistantWindow})
            if (window && window->isVisible())
                titles.push_back(window->title());
        return titles;
    }
    bool toastShowing() const
    {
        const auto& toast = delegate->setupAssistantResumeToastController;
        return toast && toast->panel();
    }
};

using Titles = std::vector<std::string>;

struct OnboardingCase {
    const char* name;
    // The local preferences say onboarding was completed.
    bool completedLocally;
    bool completedInBackend;
    bool pending;
    bool permissionsGranted;
    Titles windows;
    bool toast;
};

void PrintTo(const OnboardingCase& the, std::ostream* out) { *out << the.name; }

class OnboardingWindowTests : public AppDelegateSetupHookTests, public ::testing::WithParamInterface<OnboardingCase> {};

TEST_P(OnboardingWindowTests, TheLaunchOpensTheSetupWindowItsStateAsksFor)
{
    const auto& the = GetParam();
    if (the.completedLocally)
        home.write(".config/nuvlo/preferences.json", R"({"general":{"has_completed_onboarding":true}})");
    onboardingCompleted(the.completedInBackend);
    setupState(the.pending ? R"({"pending_setup_assistant":true})" : "{}");
    if (the.permissionsGranted)
        grantEveryPermission();
    launch();
    runFor(5s);
    EXPECT_EQ(setupWindows(), the.windows);
    EXPECT_EQ(toastShowing(), the.toast);
    // The onboarding check's toast and the 3.5 s check together present it once.
    if (the.toast) {
        EXPECT_EQ(requestsTo("/setup-assistant/state").size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, OnboardingWindowTests,
    ::testing::Values(OnboardingCase{"ReturningUserWithEveryPermission", true, false, false, true, {}, false},
                      OnboardingCase{"ReturningUserMissingAPermission", true, false, false, false, {"Welcome Back"}, false},
                      OnboardingCase{"CompletedInTheBackend", false, true, false, false, {}, false},
                      OnboardingCase{"FirstRunMissingAPermission", false, false, false, false, {"Nuvlo Permissions Setup"}, false},
                      OnboardingCase{"FirstRunWithEveryPermission", false, false, false, true, {"Nuvlo Setup Assistant"}, false},
                      OnboardingCase{"PendingSetupMissingAPermission", false, false, true, false, {"Welcome Back"}, true},
                      OnboardingCase{"PendingSetupWithEveryPermission", false, false, true, true, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateSetupHookTests, ThePendingSetupIsOfferedOnceThreeAndAHalfSecondsAfterLaunch)
{
    // Onboarding completed, so only the launch's own check looks at the pending state.
    onboardingCompleted(true);
    setupState(R"({"pending_setup_assistant":true})");
    const auto start = env.clock().now();
    launch();
    runFor(3s - (env.clock().now() - start));
    EXPECT_FALSE(toastShowing());
    EXPECT_TRUE(requestsTo("/setup-assistant/state").empty());
    runFor(1s);
    EXPECT_TRUE(toastShowing());
    EXPECT_EQ(requestsTo("/setup-assistant/state").size(), 1u);

    // Resuming closes the toast and opens the setup assistant; nothing offers it again.
    toastSays({{"type", "resume"}});
    EXPECT_FALSE(toastShowing());
    EXPECT_EQ(setupWindows(), Titles{"Nuvlo Setup Assistant"});
    delegate->presentSetupAssistantResumeToastIfPendingFromDelegate();
    runFor(1s);
    EXPECT_FALSE(toastShowing());
}

TEST_F(AppDelegateSetupHookTests, APendingSetupWhoseReminderWasDismissedIsNotOffered)
{
    onboardingCompleted(false);
    setupState(R"({"pending_setup_assistant":true,"reminder_dismissed":true})");
    grantEveryPermission();
    launch();
    runFor(5s);
    EXPECT_FALSE(toastShowing());
    EXPECT_FALSE(delegate->hasShownSetupAssistantResumeToastThisLaunch);
}

TEST_F(AppDelegateSetupHookTests, DecliningTheToastTellsTheBackendNotToRemindAgain)
{
    onboardingCompleted(false);
    setupState(R"({"pending_setup_assistant":true})");
    backend->script("POST", "/setup-assistant/state/dismiss-reminder", {ScriptedAnswer::json(204, "")});
    grantEveryPermission();
    launch();
    runFor(1s);
    ASSERT_TRUE(toastShowing());
    toastSays({{"type", "dontRemind"}});
    runFor(1s);
    EXPECT_FALSE(toastShowing());
    ASSERT_EQ(requestsTo("/setup-assistant/state/dismiss-reminder").size(), 1u);
    EXPECT_EQ(requestsTo("/setup-assistant/state/dismiss-reminder")[0].body, "{}");
    EXPECT_TRUE(setupWindows().empty());
}

TEST_F(AppDelegateSetupHookTests, AnOpenSetupWindowIsBroughtForwardAndAClosedOneIsBuiltAgain)
{
    onboardingCompleted(true);
    launch();
    delegate->presentSetupAssistantWindowFromDelegate();
    runFor(100ms);
    const auto first = delegate->setupAssistantWindow;
    ASSERT_TRUE(first);
    // As tall as the visible frame allows.
    EXPECT_EQ(first->frame().size, (platform::Size{1188, 875}));
    first->orderOut();
    delegate->presentSetupAssistantWindowFromDelegate();
    EXPECT_EQ(delegate->setupAssistantWindow, first);
    EXPECT_TRUE(first->isVisible());

    first->close();
    EXPECT_FALSE(delegate->setupAssistantWindow);
    delegate->presentSetupAssistantWindowFromDelegate();
    ASSERT_TRUE(delegate->setupAssistantWindow);
    EXPECT_NE(delegate->setupAssistantWindow, first);
}

// Closed with a step still waiting for the backend and a shortcut capture running: the capture ends
// with the window (the hot keys come back, a key typed is not swallowed), the closed page hears
// nothing and goes with its window, and the step's late end leaves a later window's capture running.
TEST_F(AppDelegateSetupHookTests, AClosedSetupWindowEndsItsCaptureAndPendingStepsAndNoOtherWindowsCapture)
{
    struct PendingStep {
        const char* name;
        const char* method;
        const char* path;
        boost::json::object payload;
    };
    const std::vector<PendingStep> steps{
        {"evaluateSetupHotkeys", "GET", "/settings/hotkeys", {}},
        {"applySetupHotkey", "GET", "/settings/hotkeys",
         {{"id", "agent_task"}, {"binding", {{"key", "K"}, {"enabled", false}, {"modifiers", {"option"}}}}, {"checkOnly", true}}},
        {"resolveSetupHotkeys", "GET", "/settings/hotkeys", {}},
        {"openConnectionAuth", "POST", "/settings/connections/start_oauth",
         {{"serverUrl", "https://tools.example.com/mcp"}, {"friendlyName", "Tools"}}},
    };
    enum class SetupClose { page, closeButton, commandW };
    onboardingCompleted(true);
    launch();
    auto& capture = HotkeyRecordingCapture::shared();
    for (const auto& step : steps)
        for (const auto close : {SetupClose::page, SetupClose::closeButton, SetupClose::commandW}) {
            SCOPED_TRACE(::testing::Message() << step.name << ", close " << static_cast<int>(close));
            backend->script(step.method, step.path, {ScriptedAnswer::json(200, "{}").after(50s)});
            delegate->presentSetupAssistantWindowFromDelegate();
            runFor(100ms);
            auto window = delegate->setupAssistantWindow;
            ASSERT_TRUE(window);
            std::weak_ptr<SetupAssistantWebView> page = delegate->setupAssistantThemeCoordinator;
            const auto answers = countActionResults(window);
            say(window, "captureSetupHotkey", {{"id", "agent_task"}}, "capture");
            ASSERT_TRUE(capture.isCapturing());
            say(window, step.name, step.payload, "pending");
            switch (close) {
            case SetupClose::page:
                act(window, "setup-assistant.html", "closeSetupAssistant");
                break;
            case SetupClose::closeButton:
                window->performClose();
                break;
            case SetupClose::commandW:
                platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                      .charactersIgnoringModifiers = "w", .windowNumber = window->windowNumber()});
                break;
            }
            runFor(100ms);
            ASSERT_TRUE(window->isClosed());
            EXPECT_FALSE(capture.isCapturing()) << "the closed window's capture still listens";
            EXPECT_FALSE(HotkeyService::shared().isSuspended) << "the hot keys stay suspended";
            EXPECT_TRUE(platform->keyEvents->deliverKeyEvent({.keyCode = 11, .characters = "b", .charactersIgnoringModifiers = "b"}))
                << "a key typed elsewhere is swallowed";
            const auto answeredAtClose = *answers;

            delegate->presentSetupAssistantWindowFromDelegate();
            runFor(100ms);
            const auto next = delegate->setupAssistantWindow;
            ASSERT_TRUE(next && next != window);
            say(next, "captureSetupHotkey", {{"id", "agent_task"}}, "next capture");
            runFor(130s);
            EXPECT_TRUE(capture.isCapturing()) << "the closed page's late end cancels the new window's capture";
            EXPECT_EQ(*answers, answeredAtClose) << "an answer reaches the closed page";
            window.reset();
            EXPECT_TRUE(page.expired()) << "the page outlives its window";
            capture.cancelCapture();
            next->close();
            runFor(100ms);
        }
}

TEST_F(AppDelegateSetupHookTests, TheSetupWindowDragsByItsTopAlsoAfterAResize)
{
    onboardingCompleted(true);
    launch();
    delegate->presentSetupAssistantWindowFromDelegate();
    runFor(100ms);
    const auto window = std::dynamic_pointer_cast<platform::headless::HeadlessWindow>(delegate->setupAssistantWindow);
    ASSERT_TRUE(window);
    const auto page = std::static_pointer_cast<platform::headless::HeadlessWebView>(window->webViews().front());
    // Window coordinates grow upwards; the strip is 48 points high.
    const auto clickBelowTop = [&](double depth) {
        const auto size = window->frame().size;
        window->click({size.width / 2, size.height - depth});
    };
    clickBelowTop(10);
    EXPECT_EQ(window->dragCount(), 1u);
    clickBelowTop(60);
    EXPECT_EQ(window->dragCount(), 1u);
    EXPECT_EQ(page->pageMouseDowns().size(), 1u);
    window->beginLiveResize();
    window->userResize({1000, 700});
    clickBelowTop(10);
    EXPECT_EQ(window->dragCount(), 2u);
}

TEST_F(AppDelegateSetupHookTests, AReturningUsersPermissionsWindowClosesOnContinueOnceEverythingIsGranted)
{
    onboardingCompleted(true);
    home.write(".config/nuvlo/preferences.json", R"({"general":{"has_completed_onboarding":true}})");
    grantEveryPermission();
    platform->accessibility->setTrusted(false);
    launch();
    runFor(1s);
    const auto window = delegate->setupPermissionsWindow;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), "Welcome Back");
    EXPECT_EQ(window->frame(), (platform::Rect{{(1440 - 948) / 2.0, (875 - 712) / 2.0}, {948, 712}}));
    EXPECT_EQ(window->sizeLimits().contentMinSize, (platform::Size{768, 592}));
    EXPECT_EQ(window->sizeLimits().contentMaxSize, (platform::Size{1408, 1252}));

    act(window, "setup-permissions.html", "continueSetupAssistant");
    EXPECT_EQ(delegate->setupPermissionsWindow, window);
    platform->accessibility->setTrusted(true);
    act(window, "setup-permissions.html", "continueSetupAssistant");
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(delegate->setupPermissionsWindow);
    EXPECT_FALSE(delegate->setupPermissionsKeyboardShortcuts);
    EXPECT_FALSE(delegate->setupAssistantWindow);
}

TEST_F(AppDelegateSetupHookTests, TheFirstRunContinuesFromThePermissionsToTheSetupAssistant)
{
    onboardingCompleted(false);
    setupState("{}");
    platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 800}}}});
    launch();
    runFor(5s);
    const auto permissions = delegate->setupPermissionsWindow;
    ASSERT_TRUE(permissions);
    EXPECT_EQ(permissions->title(), "Nuvlo Permissions Setup");
    grantEveryPermission();
    platform->screenCapture->setAccessGranted(false);
    act(permissions, "setup-permissions.html", "continueSetupAssistant");
    EXPECT_EQ(setupWindows(), Titles{"Nuvlo Permissions Setup"});
    platform->screenCapture->setAccessGranted(true);
    act(permissions, "setup-permissions.html", "continueSetupAssistant");
    EXPECT_EQ(setupWindows(), Titles{"Nuvlo Setup Assistant"});
    EXPECT_EQ(delegate->setupAssistantWindow->frame(), (platform::Rect{{126, 0}, {1188, 800}}));
    EXPECT_TRUE(delegate->setupTaskPaneController);
    EXPECT_EQ(delegate->setupAssistantWindow->sizeLimits().contentMinSize, (platform::Size{988, 672}));
}

TEST_F(AppDelegateSetupHookTests, TheSetupAssistantGrowsDownwardForItsConversationUnlessTallOrCollapsed)
{
    onboardingCompleted(true);
    platform->windows->setScreens({{1, {{0, 0}, {1920, 1200}}, {{0, 0}, {1920, 1200}}}});
    launch();
    delegate->presentSetupAssistantWindowFromDelegate();
    runFor(100ms);
    const auto window = delegate->setupAssistantWindow;
    ASSERT_TRUE(window);
    window->setFrame({{0, 400}, {1188, 720}});
    act(window, "setup-assistant.html", "growSetupAssistantForConversation");
    runFor(1s);
    EXPECT_EQ(window->frame(), (platform::Rect{{0, 40}, {1188, 1080}}));
    EXPECT_TRUE(std::static_pointer_cast<platform::headless::HeadlessWindow>(window)->lastFrameChangeWasAnimated());

    window->setFrame({{0, 40}, {1188, 1080}});
    act(window, "setup-assistant.html", "growSetupAssistantForConversation");
    runFor(1s);
    EXPECT_EQ(window->frame(), (platform::Rect{{0, 40}, {1188, 1080}}));

    window->setFrame({{0, 400}, {1188, 720}});
    delegate->setupAssistantCollapseController->markCollapsed(true);
    act(window, "setup-assistant.html", "growSetupAssistantForConversation");
    runFor(1s);
    EXPECT_EQ(window->frame(), (platform::Rect{{0, 400}, {1188, 720}}));
}

TEST_F(AppDelegateSetupHookTests, ATaskOfferedInTheSetupAssistantOpensInItsPaneAndIsFollowedAfterTheWindowCloses)
{
    onboardingCompleted(true);
    platform->windows->setScreens({{1, {{0, 0}, {1920, 1200}}, {{0, 0}, {1920, 1200}}}});
    launch();
    delegate->presentSetupAssistantWindowFromDelegate();
    runFor(100ms);
    const auto window = delegate->setupAssistantWindow;
    ASSERT_TRUE(window);
    std::static_pointer_cast<platform::headless::HeadlessWebView>(window->webViews().at(0))
        ->postScriptMessage("setupAssistant",
                            {{"name", "launchAgentTaskOffer"}, {"payload", {{"offer", {{"prompt", "Tidy my desktop"}}}}}, {"requestId", "r1"}},
                            FileURL::fromPath(resource("SetupAssistantWebAssets/src/entries/setup-assistant.html").string()), true);
    runFor(100ms);
    ASSERT_TRUE(delegate->setupTaskPaneController);
    EXPECT_EQ(delegate->setupTaskPaneController->paneWidth, 520);
    EXPECT_EQ(window->frame().size.width, 1708);
    const auto polls = [this] {
        std::size_t count = 0;
        for (const auto& request : backend->requests())
            count += request.method == "GET" && request.path.starts_with("/api/v1/agent-tasks/") ? 1 : 0;
        return count;
    };
    window->close();
    runFor(1s);
    EXPECT_FALSE(delegate->setupAssistantWindow);
    const auto before = polls();
    runFor(20s);
    EXPECT_GT(polls(), before) << "the task is followed after the window closed";
}

TEST_F(AppDelegateSetupHookTests, ARestartOpensANewInstanceAndQuitsWhateverCameOfIt)
{
    onboardingCompleted(true);
    launch();
    delegate->presentSetupAssistantWindowFromDelegate();
    runFor(100ms);
    act(delegate->setupAssistantWindow, "setup-assistant.html", "restartApplication");
    auto& opens = platform->workspace->applicationOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].bundle, platform->mainBundle->bundlePath());
    EXPECT_TRUE(opens[0].createsNewInstance);
    EXPECT_FALSE(platform->application->isTerminated());
    opens[0].completion("The application could not be opened.");
    runFor(100ms);
    EXPECT_TRUE(platform->application->isTerminated());
}

TEST_F(AppDelegateSetupHookTests, APermissionsPageThatCannotLoadAlertsOnce)
{
    std::filesystem::remove(resource("SetupAssistantWebAssets/src/entries/setup-permissions.html"));
    onboardingCompleted(true);
    launch();
    const auto before = platform->alerts->alerts().size();
    delegate->presentSetupPermissionsWindowFromDelegate(false, false, false);
    runFor(100ms);
    ASSERT_EQ(platform->alerts->alerts().size(), before + 1);
    EXPECT_EQ(platform->alerts->alerts().back()->messageText(), "Nuvlo couldn't load its setup screen.");
    EXPECT_TRUE(delegate->setupPermissionsWindow);
}

TEST_F(AppDelegateSetupHookTests, TheToastHangsUnderTheStatusItemsButton)
{
    onboardingCompleted(true);
    setupState(R"({"pending_setup_assistant":true})");
    launch();
    runFor(1s);
    const auto item = std::static_pointer_cast<platform::headless::HeadlessStatusItem>(
        delegate->statusBarManager->statusBarItem.statusItem);
    ASSERT_TRUE(item);
    item->setButtonWindowFrame(platform::Rect{{1000, 875}, {30, 25}});
    runFor(3s);
    ASSERT_TRUE(toastShowing());
    toastSays({{"type", "requestResize"}, {"width", 300}, {"height", 120}});
    const auto panel = delegate->setupAssistantResumeToastController->panel();
    EXPECT_EQ(panel->frame(), (platform::Rect{{1015 - 164, 875 - 128 - 8}, {328, 128}}));
}

// A validation session that is not a fresh install skips the first-run permission gate, and
// suppresses the launch's resume check.
RunProfileValues sessionSkippingThePermissionGate()
{
    RunProfileValues profile;
    profile.isValidation = true;
    profile.suppressesAmbientBehavior = true;
    profile.skipsFirstRunPermissionGate = true;
    return profile;
}

class SkippedPermissionGateTests : public AppDelegateSetupHookTests {
protected:
    SkippedPermissionGateTests()
        : AppDelegateSetupHookTests(sessionSkippingThePermissionGate())
    {
    }
};

TEST_F(SkippedPermissionGateTests, TheSetupAssistantOpensDirectlyEvenWithAPermissionMissing)
{
    onboardingCompleted(false);
    setupState("{}");
    launch();
    runFor(5s);
    EXPECT_EQ(setupWindows(), Titles{"Nuvlo Setup Assistant"});
    EXPECT_FALSE(toastShowing());
}

} // namespace
} // namespace nuvlo
