// Termination, the application menu and its quit, the diagnostic key monitor and the microphone
// report, in-process.
#include <algorithm>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ModelDownload/ModelDownloadWindowController.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Window.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using platform::KeyEvent;
using platform::KeyModifiers;
using testing::ScriptedAnswer;

class AppDelegateTerminationTests : public testing::AppDelegateTest {
protected:
    // The /health and /shutdown requests the stand-in received from the `since`-th request on.
    std::vector<std::string> exchangeSince(std::size_t since) const
    {
        std::vector<std::string> paths;
        const auto requests = backend->requests();
        for (auto i = since; i < requests.size(); ++i)
            if (requests[i].path == "/health" || requests[i].path == "/shutdown")
                paths.push_back(requests[i].method + " " + requests[i].path);
        return paths;
    }
};

TEST_F(AppDelegateTerminationTests, TerminationClosesThePanelsAsksTheBackendAndRemovesTheItemAndMonitors)
{
    scriptVoiceModeReady();
    launch();
    runFor(1s);
    auto& voiceMode = VoiceModeCoordinator::shared();
    run(voiceMode.start()).value();
    EXPECT_TRUE(env.runUntil([&] { return voiceMode.phase.get().is(VoiceModePhase::Kind::listening); }));
    delegate->showModelDownloadWidget();
    delegate->scheduledRunMiniPanelController = std::make_shared<ScheduledRunMiniPanelWindowController>();
    delegate->scheduledRunMiniPanelController->orderFrontIfHidden();
    auto scheduledPanel = delegate->scheduledRunMiniPanelController->panel();
    delegate->meetingDetectedMiniPanelController = std::make_shared<MeetingDetectedMiniPanelWindowController>();
    DetectedMeetingInfo card;
    card.promptKey = "p1";
    card.appName = "Talk";
    delegate->meetingDetectedMiniPanelController->present(card);
    auto meetingPanel = delegate->meetingDetectedMiniPanelController->panel();
    ASSERT_EQ(platform->statusBar->items().size(), 1u);
    // The launch's three and the scheduled-runs panel's command keys.
    ASSERT_EQ(launchMonitors(), 4u);
    const auto before = backend->requests().size();
    // The writing-assistant window is kept by the process, not by the delegate.
    AssistantSessionWindowController::show(&client());
    const auto assistantWindow = AssistantSessionWindowController::sharedController()->window();

    terminate();
    EXPECT_TRUE(platform->application->isTerminated());
    EXPECT_FALSE(AssistantSessionWindowController::sharedController());
    EXPECT_FALSE(std::ranges::count(platform->windows->windows(), assistantWindow));
    // Voice mode ends without a word: a normal close and no "stop".
    EXPECT_FALSE(voiceMode.wantsRunning());
    auto voiceSocket = [&] {
        for (const auto& recorded : backend->sockets())
            if (recorded.upgrade.path == "/voice-mode/ws")
                return recorded;
        return testing::RecordedSocket{};
    };
    EXPECT_TRUE(env.runUntil([&] { return voiceSocket().closeCode.has_value(); }));
    EXPECT_EQ(voiceSocket().closeCode, 1000);
    for (const auto& frame : voiceSocket().frames)
        EXPECT_EQ(frame.data.find(R"("type":"stop")"), std::string::npos);
    EXPECT_FALSE(delegate->modelDownloadWindowController);
    EXPECT_FALSE(delegate->scheduledRunMiniPanelController);
    EXPECT_FALSE(scheduledPanel->isVisible());
    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
    EXPECT_FALSE(delegate->scheduledRunMiniPanelObserverToken.isActive());
    EXPECT_FALSE(delegate->meetingDetectedObserverToken.isActive());
    EXPECT_FALSE(delegate->recordingDidStartObserverToken.isActive());
    EXPECT_EQ(exchangeSince(before), (std::vector<std::string>{"GET /health", "POST /shutdown"}));
    EXPECT_TRUE(APIClient::isBackendShuttingDown());
    EXPECT_TRUE(platform->statusBar->items().empty());
    EXPECT_FALSE(delegate->statusBarManager->statusBarItem.statusMenu);
    EXPECT_EQ(launchMonitors(), 0u);
    EXPECT_FALSE(delegate->localKeyMonitor.isActive());
    EXPECT_FALSE(delegate->plainTextPasteShortcutMonitor);
    EXPECT_FALSE(delegate->textSizeShortcutMonitor);
    // The detected-meeting panel goes once it has faded out.
    env.fastForwardBy(180ms);
    EXPECT_FALSE(meetingPanel->isVisible());
}

TEST_F(AppDelegateTerminationTests, TheDetectedMeetingPanelFadesOutOverItsWholeTimeOnQuit)
{
    launch();
    runFor(1s);
    delegate->meetingDetectedMiniPanelController = std::make_shared<MeetingDetectedMiniPanelWindowController>();
    DetectedMeetingInfo card;
    card.promptKey = "p1";
    card.appName = "Talk";
    delegate->meetingDetectedMiniPanelController->present(card);
    env.fastForwardBy(180ms);
    const std::weak_ptr<MeetingDetectedMiniPanelWindowController> controller = delegate->meetingDetectedMiniPanelController;
    const auto panel = controller.lock()->panel();
    // The backend answers the shutdown's health check after a tenth of a second.
    auto health = ScriptedAnswer::json(200, R"({"status":"ok"})");
    health.delay = 100ms;
    backend->script("GET", "/health", {health});

    const auto quitAt = env.clock().now();
    terminate();
    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
    ASSERT_LT(env.clock().now() - quitAt, 179ms);
    EXPECT_TRUE(panel->isVisible());
    env.fastForwardBy(std::chrono::duration_cast<runtime::Duration>(quitAt + 179ms - env.clock().now()));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GT(panel->alphaValue(), 0);
    EXPECT_LT(panel->alphaValue(), 1);
    env.fastForwardBy(1ms);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(controller.expired());
}

TEST_F(AppDelegateTerminationTests, AHealthAnswerThatIsNoJSONObjectSendsNoShutdown)
{
    launch();
    runFor(1s);
    for (const std::string body : {"[]", "[{\"status\":\"ok\"}]", "\"ok\"", "healthy"}) {
        SCOPED_TRACE(body);
        backend->script("GET", "/health", {ScriptedAnswer::json(200, body)});
        const auto before = backend->requests().size();
        delegate->applicationWillTerminate();
        EXPECT_EQ(exchangeSince(before), std::vector<std::string>{"GET /health"});
        EXPECT_FALSE(APIClient::isBackendShuttingDown());
    }
    EXPECT_TRUE(platform->statusBar->items().empty());
}

TEST_F(AppDelegateTerminationTests, TerminationWithTheBackendDownEndsWithinItsBound)
{
    launch();
    backend->stopListening();
    backend->dropConnections();
    const auto start = env.clock().now();
    terminate();
    EXPECT_LT(env.clock().now() - start, 3s);
    EXPECT_TRUE(platform->application->isTerminated());
    EXPECT_TRUE(platform->statusBar->items().empty());
    EXPECT_EQ(launchMonitors(), 0u);
    EXPECT_FALSE(APIClient::isBackendShuttingDown());
}

TEST_F(AppDelegateTerminationTests, QuitHidesTheDictationWidgetAndAsksTheBackendToShutDownBeforeTerminating)
{
    launch();
    runFor(1s);
    auto widget = delegate->statusBarManager->transcriptionController;
    widget->show(false);
    runFor(1s);
    ASSERT_TRUE(widget->isWidgetOpen());
    const auto before = backend->requests().size();
    auto& menu = dynamic_cast<platform::headless::HeadlessMenu&>(*platform->application->mainMenu());
    menu.invokeItem("Quit Nuvlo Client");
    EXPECT_FALSE(platform->application->isTerminated());
    runFor(1s);
    EXPECT_TRUE(platform->application->isTerminated());
    EXPECT_FALSE(widget->isWidgetOpen());
    EXPECT_TRUE(APIClient::isBackendShuttingDown());
    // The quit's own /shutdown, then the termination's exchange.
    EXPECT_EQ(exchangeSince(before), (std::vector<std::string>{"POST /shutdown", "GET /health", "POST /shutdown"}));
}

TEST_F(AppDelegateTerminationTests, QuitWithoutAStatusItemTerminatesAtOnce)
{
    delegate->quitNuvlo();
    EXPECT_TRUE(platform->application->isTerminated());
}

TEST_F(AppDelegateTerminationTests, EscapeIsNotedAndStillReachesTheWindowAndOtherKeysPassQuietly)
{
    launch();
    const auto setUp = printed();
    const KeyEvent escape{.keyCode = 53, .characters = "\x1b", .windowNumber = 7};
    const KeyEvent letter{.keyCode = 0, .characters = "a", .charactersIgnoringModifiers = "a", .windowNumber = 7};
    EXPECT_EQ(platform->keyEvents->deliverKeyEvent(letter), letter);
    EXPECT_EQ(printed(), setUp);
    EXPECT_EQ(platform->keyEvents->deliverKeyEvent(escape), escape);
    EXPECT_EQ(printed(), setUp + "🚨🚨🚨 ESCAPE KEY PRESSED - LOCAL MONITOR 🚨🚨🚨\n");

    // Becoming active again replaces the monitor instead of adding one.
    const auto monitors = platform->keyEvents->localMonitorCount();
    for (int i = 0; i < 2; ++i) {
        platform->application->becomeActive();
        platform->application->resignActive();
    }
    EXPECT_EQ(platform->keyEvents->localMonitorCount(), monitors);
    const auto before = printed();
    platform->keyEvents->deliverKeyEvent(escape);
    EXPECT_EQ(printed(), before + "🚨🚨🚨 ESCAPE KEY PRESSED - LOCAL MONITOR 🚨🚨🚨\n");
}

TEST_F(AppDelegateTerminationTests, MicrophoneReportNamesEachAuthorisation)
{
    using platform::audio::MicrophoneAuthorization;
    const std::vector<std::pair<MicrophoneAuthorization, std::string>> cases{
        {MicrophoneAuthorization::notDetermined, "? Microphone access not yet determined"},
        {MicrophoneAuthorization::restricted, "⚠️ Microphone access restricted by system"},
        {MicrophoneAuthorization::denied, "✗ Microphone access denied"},
        {MicrophoneAuthorization::authorized, "✓ Microphone access authorized"},
    };
    for (const auto& [status, text] : cases) {
        platform->microphonePermission->setStatus(status);
        EXPECT_EQ(delegate->checkMicrophonePermissions(), text);
    }
}

// The application menu, by title, action and key; submenus by their titles.
std::vector<std::string> describe(const platform::Menu& menu)
{
    std::vector<std::string> lines;
    for (const auto& item : menu.items()) {
        if (item.isSeparator) {
            lines.push_back("---");
            continue;
        }
        std::string line = item.title + " | " + item.actionName + " | " + item.keyEquivalent;
        if (!item.keyEquivalent.empty() && item.keyModifiers != KeyModifiers::command)
            line += " +" + std::to_string(std::uint32_t(item.keyModifiers));
        lines.push_back(line);
        if (item.submenu)
            for (const auto& inner : describe(*item.submenu))
                lines.push_back("  " + inner);
    }
    return lines;
}

std::vector<std::string> expectedMenu(const std::string& name, bool withUpdates)
{
    const auto optionCommand = std::to_string(std::uint32_t(KeyModifiers::option | KeyModifiers::command));
    const auto shiftCommand = std::to_string(std::uint32_t(KeyModifiers::shift | KeyModifiers::command));
    std::vector<std::string> lines{" |  | ", "  About " + name + " | orderFrontStandardAboutPanel: | "};
    if (withUpdates)
        lines.push_back("  Check for Updates... | checkForUpdates: | ");
    const std::vector<std::string> rest{
        "  ---", "  Preferences... | openSettings | ,", "  ---", "  Services |  | ", "  ---", "  Hide " + name + " | hide: | h",
        "  Hide Others | hideOtherApplications: | h +" + optionCommand, "  Show All | unhideAllApplications: | ", "  ---",
        "  Quit " + name + " | quitNuvlo | q", "File |  | ", "  Close Window | performClose: | w", "Edit |  | ",
        "  Undo | undo: | z", "  Redo | redo: | Z +" + shiftCommand, "  ---", "  Cut | cut: | x", "  Copy | copy: | c",
        "  Paste | paste: | v", "  Delete | delete: | ", "  ---", "  Select All | selectAll: | a", "View |  | ",
        "Window |  | ", "  Minimize | performMiniaturize: | m", "  Zoom | performZoom: | ", "  ---",
        "  Bring All to Front | arrangeInFront: | "};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

TEST_F(AppDelegateTerminationTests, MenuIsNamedAfterTheBundleAndHasTheUpdateItemInTheNormalProfile)
{
    launch();
    EXPECT_EQ(describe(*platform->application->mainMenu()), expectedMenu("Nuvlo Client", true));
    auto& menu = dynamic_cast<platform::headless::HeadlessMenu&>(*platform->application->mainMenu());
    menu.invokeItem("Copy");
    EXPECT_EQ(platform->menus->sentActions(), std::vector<std::string>{"copy:"});
}

class UnnamedBundleMenuTests : public testing::AppDelegateTest {
protected:
    UnnamedBundleMenuTests()
        : AppDelegateTest(std::nullopt)
    {
    }
};

TEST_F(UnnamedBundleMenuTests, ABundleWithoutANameGivesNuvloAndAValidationSessionHasNoUpdateItem)
{
    auto profile = RunProfileValues::current();
    profile.isValidation = true;
    RunProfileValues::setCurrent(profile);
    launch();
    // The validation menu follows "Window"; its commands have tests of their own.
    auto lines = describe(*platform->application->mainMenu());
    const auto validation = std::find(lines.begin(), lines.end(), "Validation |  | ");
    ASSERT_NE(validation, lines.end());
    lines.erase(validation, lines.end());
    EXPECT_EQ(lines, expectedMenu("Nuvlo", false));
}

} // namespace
} // namespace nuvlo
