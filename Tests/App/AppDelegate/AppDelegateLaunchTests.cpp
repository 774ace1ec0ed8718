// The launch in-process: what each run profile sets up, and the configuration that follows once
// the backend answers.
#include <algorithm>
#include <ostream>
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AppDelegate/AppDelegateTest.h"
#include "App/StartupLoading/StartupLoadingWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/StatusBar/StatusBarMenuBuilder.h"
#include "Models/BehaviorSettings.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Menu.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SoftwareUpdateController.h"
#include "Platform/Window.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

class AppDelegateLaunchTests : public testing::AppDelegateTest {
protected:
    explicit AppDelegateLaunchTests(RunProfileValues profile = {})
        : AppDelegateTest("Nuvlo Client", std::move(profile))
    {
    }

    void writeLocalPreferences(const std::string& json) { home.write(".config/nuvlo/preferences.json", json); }
    // So that the onboarding check reads nothing of the backend.
    void onboardingCompletedLocally() { writeLocalPreferences(R"({"general":{"has_completed_onboarding":true}})"); }

    platform::MenuItem* startupNotice()
    {
        auto& item = delegate->statusBarManager->statusBarItem;
        return item.statusMenu ? item.statusMenu->itemWithTag(StatusBarMenuBuilder::startupNoticeTag) : nullptr;
    }

    bool observersRegistered() const
    {
        return delegate->scheduledRunMiniPanelObserverToken.isActive() && delegate->ambientSuggestionsObserverToken.isActive() &&
               delegate->meetingDetectedObserverToken.isActive() && delegate->recordingDidStartObserverToken.isActive();
    }
};

TEST_F(AppDelegateLaunchTests, NormalLaunchWithTheBackendUpSetsEverythingUpAndConnects)
{
    backend->seedSettings("/settings/general", R"({"has_completed_onboarding":true,"date_display_style":"absolute"})");
    launch();
    EXPECT_EQ(platform->application->activationPolicy(), platform::ActivationPolicy::regular);
    ASSERT_TRUE(delegate->updaterController);
    EXPECT_TRUE(delegate->updaterController->updaterStarted());
    EXPECT_TRUE(platform->application->mainMenu());
    EXPECT_EQ(delegate->webSocketService, socket);
    ASSERT_TRUE(delegate->startupLoadingWindow);
    EXPECT_TRUE(delegate->startupLoadingWindow->window()->isVisible());
    EXPECT_TRUE(platform->application->hasAppleEventHandler("GURL", "GURL"));
    // The key monitor, the plain-text paste and the text-size shortcuts.
    EXPECT_EQ(launchMonitors(), 3u);
    EXPECT_TRUE(printed().ends_with("🎮 Diagnostic local key monitor set up - SHOULD DETECT ALL KEYSTROKES IN APP\n"))
        << printed();
    EXPECT_TRUE(observersRegistered());
    // The blocking read filled the general settings before the launch went on.
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get()->dateDisplayStyle, "absolute");
    // The status item comes on the next turn.
    env.runUntilIdle();
    ASSERT_EQ(platform->statusBar->items().size(), 1u);
    ASSERT_TRUE(startupNotice());
    EXPECT_FALSE(startupNotice()->isEnabled);
    EXPECT_EQ(delegate->statusBarManager->statusBarItem.currentIconResourceName(), "StatusBarIcon_TN_MN_BN");

    runFor(1s);
    EXPECT_TRUE(startupNotice()->isHidden);
    EXPECT_EQ(requestsTo("/settings/voice-listener/settings").size(), 1u);
    EXPECT_EQ(requestsTo("/ambient-suggestions/status").size(), 1u);
    EXPECT_TRUE(socket->isConnected.get());
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::absolute);
    // Nothing asked for hot keys at launch.
    EXPECT_FALSE(hotkeys->isEnabled.get());
    EXPECT_EQ(hotkeyStateChanges(), 0);
}

RunProfileValues suppressedValidationSession()
{
    RunProfileValues profile;
    profile.isValidation = true;
    profile.suppressesAmbientBehavior = true;
    return profile;
}

// Whether `menu` or one of its submenus holds an item titled `title`.
bool holds(const platform::Menu& menu, const std::string& title)
{
    return std::any_of(menu.items().begin(), menu.items().end(), [&](const platform::MenuItem& item) {
        return item.title == title || (item.submenu && holds(*item.submenu, title));
    });
}

class SuppressedValidationLaunchTests : public AppDelegateLaunchTests {
protected:
    SuppressedValidationLaunchTests()
        : AppDelegateLaunchTests(suppressedValidationSession())
    {
    }
};

TEST_F(SuppressedValidationLaunchTests, WithholdsMonitorsObserversTheUpdaterAndTheURLHandler)
{
    writeLocalPreferences(R"({"behavior":{"enable_monitoring_at_startup":true}})");
    launch();
    runFor(2s);
    EXPECT_EQ(platform->application->activationPolicy(), platform::ActivationPolicy::regular);
    EXPECT_FALSE(delegate->updaterController);
    const auto& menu = *platform->application->mainMenu();
    EXPECT_FALSE(holds(menu, "Check for Updates..."));
    EXPECT_EQ(menu.items().back().title, "Validation");
    EXPECT_FALSE(platform->application->hasAppleEventHandler("GURL", "GURL"));
    EXPECT_EQ(launchMonitors(), 0u);
    EXPECT_FALSE(observersRegistered());
    EXPECT_FALSE(hotkeys->isEnabled.get());
    EXPECT_TRUE(requestsTo("/settings/meeting-detection").empty());
    // The status item, appearance and socket tasks still run.
    EXPECT_TRUE(startupNotice()->isHidden);
    EXPECT_EQ(requestsTo("/settings/appearance").size(), 1u);
    EXPECT_TRUE(socket->isConnected.get());
    // Becoming active reinstalls nothing, yet says so on standard output.
    platform->application->resignActive();
    platform->application->becomeActive();
    EXPECT_EQ(launchMonitors(), 0u);
    EXPECT_TRUE(printed().ends_with("\n📢 APPLICATION BECAME ACTIVE - KEY MONITORS RESET 📢\n")) << printed();
    EXPECT_EQ(printed().find("Diagnostic local key monitor"), std::string::npos);
}

TEST_F(AppDelegateLaunchTests, ACallbackURLSentByAppleEventReachesTheDispatcher)
{
    launch();
    std::vector<boost::json::object> completions;
    const auto tap = platform->notifications->addObserver(
        "NuvloMCPConnectionCompleted", [&](const platform::Notification& notification) { completions.push_back(notification.userInfo); });
    ASSERT_TRUE(platform->application->receiveAppleEvent(
        {"GURL", "GURL", boost::json::value("nuvlo://mcp/connection_complete?server=drive&status=ok")}));
    EXPECT_EQ(completions, (std::vector<boost::json::object>{{{"server", "drive"}, {"status", "ok"}}}));
}

struct StartupWindowCase {
    const char* name;
    bool backendUp;
    // When the fail-safe ends the window, after the launch began.
    runtime::Duration end;
};

void PrintTo(const StartupWindowCase& the, std::ostream* out) { *out << the.name; }

class StartupWindowFailSafeTests : public testing::AppDelegateTest, public ::testing::WithParamInterface<StartupWindowCase> {};

// Without its page the start-up window is never drawn, so only its fail-safe ends it: 15 s after
// launch once the backend has answered, otherwise at the first check from 120 s on.
TEST_P(StartupWindowFailSafeTests, WithoutAPageTheStartUpWindowEndsByItsFailSafe)
{
    if (!GetParam().backendUp)
        backend->stopListening();
    const auto start = env.clock().now();
    launch();
    ASSERT_TRUE(delegate->startupLoadingWindow);
    const auto window = delegate->startupLoadingWindow->window();
    const auto monitors = platform->keyEvents->localMonitorCount() - setupWindowMonitors();
    runFor(GetParam().end - (env.clock().now() - start) - 1s);
    ASSERT_TRUE(delegate->startupLoadingWindow);
    EXPECT_TRUE(window->isVisible());
    runFor(2s);
    EXPECT_FALSE(delegate->startupLoadingWindow);
    EXPECT_FALSE(window->isVisible());
    const auto listed = platform->windows->windows();
    EXPECT_EQ(std::ranges::find(listed, window), listed.end()) << "the window server lists the start-up window no more";
    // Its Command-W and Command-M went with it.
    EXPECT_EQ(platform->keyEvents->localMonitorCount() - setupWindowMonitors(), monitors - 1);
}

INSTANTIATE_TEST_SUITE_P(Backend, StartupWindowFailSafeTests,
                         ::testing::Values(StartupWindowCase{"Up", true, 15s}, StartupWindowCase{"Down", false, 120s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateLaunchTests, BehaviourSettingsAreCachedByTheRecordsOwnKeys)
{
    backend->seedSettings("/settings/behavior",
                          R"({"start_on_startup":true,"show_notifications":false,"minimize_to_tray":false,"hold_enabled":true,
                              "hold_duration":1.25,"enable_monitoring_at_startup":true,"enable_voice_listener_at_startup":true,
                              "allow_mac_contacts_for_generation":true,"theme_hint":"dusk"})");
    launch();
    runFor(1s);
    const auto cached = client().settingsCaches().cachedBehaviorSettings.get();
    ASSERT_TRUE(cached);
    BehaviorSettings expected;
    expected.startOnStartup = true;
    expected.showNotifications = false;
    expected.minimizeToTray = false;
    expected.holdEnabled = true;
    expected.holdDuration = 1.25;
    expected.enableMonitoringAtStartup = true;
    expected.enableVoiceListenerAtStartup = true;
    expected.allowMacContactsForGeneration = true;
    expected.additionalFields["theme_hint"] = std::string("dusk");
    EXPECT_EQ(*cached, expected);
}

TEST_F(AppDelegateLaunchTests, MonitoringAtLaunchTurnsHotKeysOnAndConfiguresThemOnceTheBackendAnswers)
{
    writeLocalPreferences(R"({"behavior":{"enable_monitoring_at_startup":true}})");
    backend->stopListening();
    launch();
    // The behaviour fetch gives up after ten passes; then hot keys go on.
    runFor(9s);
    EXPECT_FALSE(hotkeys->isEnabled.get());
    runFor(2s);
    // Asked for, but no table is known while the backend is away: the switch shows off until one
    // acts, and the configuration waits for the backend.
    EXPECT_FALSE(hotkeys->isEnabled.get());
    EXPECT_TRUE(hotkeys->isTurningOn());
    EXPECT_EQ(hotkeyStateChanges(), 1);
    EXPECT_TRUE(hotkeys->isAwaitingBackendToConfigureHotkeys);

    // Switching on reads the table as well, so both the switch's and the launch's configuration
    // finish once the backend answers.
    backend->resumeListening();
    runFor(3s);
    EXPECT_TRUE(hotkeys->isEnabled.get());
    EXPECT_FALSE(hotkeys->isTurningOn());
    EXPECT_FALSE(hotkeys->isAwaitingBackendToConfigureHotkeys);
    EXPECT_EQ(hotkeyStateChanges(), 3);
}

TEST_F(AppDelegateLaunchTests, HotKeysAlreadyOnAreNotToggledOff)
{
    writeLocalPreferences(R"({"behavior":{"enable_monitoring_at_startup":true}})");
    hotkeys->isEnabled.set(true);
    launch();
    runFor(2s);
    EXPECT_TRUE(hotkeys->isEnabled.get());
    // Only the configuration posted.
    EXPECT_EQ(hotkeyStateChanges(), 1);
}

TEST_F(AppDelegateLaunchTests, FeaturesSetToStartAtLaunchAreStartedAndTheStatusItemFollows)
{
    backend->script("GET", "/settings/meeting-detection",
                    {ScriptedAnswer::json(200, R"({"settings":{"enabled":true,"start_at_startup":true,"mode":"auto",
                        "poll_seconds":2.5,"excluded_bundle_ids":[],"excluded_app_names":[],"cooldown_minutes":10,
                        "use_calendar_enrichment":false,"require_calendar_match":false,"auto_end":true,
                        "inactivity_timeout_minutes":5}})")});
    // Running once started: the status item and the autostart both ask for the status.
    auto started = std::make_shared<std::atomic<bool>>(false);
    backend->handle("GET", "/meeting-detection/status", [started](const testing::RecordedRequest&) {
        return ScriptedAnswer::json(200, std::string(R"({"initialized":true,"enabled":true,"is_running":)") +
                                             (started->load() ? "true" : "false") + "}");
    });
    backend->handle("POST", "/meeting-detection/start", [started](const testing::RecordedRequest&) {
        started->store(true);
        return ScriptedAnswer::json(200, R"({"success":true,"message":"started"})");
    });
    launch();
    runFor(2s);
    EXPECT_EQ(requestsTo("/meeting-detection/start").size(), 1u);
    EXPECT_TRUE(delegate->statusBarManager->isMeetingDetectionRunning.get());
}

// The general-settings cache and the appearance cache each hold the launch's failure defaults
// when the backend was not up yet; once it answers they are read again, unless someone else
// has written them since.
TEST_F(AppDelegateLaunchTests, CachesLeftWithTheLaunchsDefaultsAreReadAgainOnceTheBackendAnswers)
{
    backend->seedSettings("/settings/general", R"({"date_display_style":"absolute"})");
    backend->seedSettings("/settings/appearance", R"({"text_scale":1.25,"preferred_font":"Avenir-Book"})");
    onboardingCompletedLocally();
    backend->stopListening();
    launch();
    // The appearance read gives up after the client's 5 s wait for the backend.
    runFor(6s);
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get(), GeneralSettings{});
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get(), AppearanceSettings{});
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::relative);

    backend->resumeListening();
    runFor(3s);
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get()->dateDisplayStyle, "absolute");
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::absolute);
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get()->textScale, 1.25);
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Avenir-Book");
    // Once only.
    runFor(10s);
    EXPECT_EQ(requestsTo("/settings/general").size(), 1u);
}

// The date pane stores the record the backend returned for its write; when the user picked
// "relative", that record equals the launch's defaults, yet it is a write and stops the re-read.
TEST_F(AppDelegateLaunchTests, ADatePaneWriteOfTheDefaultValueStopsTheReread)
{
    backend->seedSettings("/settings/general", R"({"date_display_style":"absolute"})");
    onboardingCompletedLocally();
    backend->stopListening();
    launch();
    runFor(6s);
    ASSERT_EQ(client().settingsCaches().cachedGeneralSettings.get(), GeneralSettings{});

    GeneralSettings chosen;
    chosen.dateDisplayStyle = "relative";
    ASSERT_EQ(chosen, GeneralSettings{});
    client().settingsCaches().cachedGeneralSettings.replace(chosen);
    backend->resumeListening();
    runFor(10s);
    EXPECT_TRUE(requestsTo("/settings/general").empty());
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get()->dateDisplayStyle, "relative");
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::relative);
    // The appearance cache nobody wrote is still read again.
    EXPECT_EQ(requestsTo("/settings/appearance").size(), 1u);
}

TEST_F(AppDelegateLaunchTests, ARecordStoredMeanwhileIsNeitherReplacedByDefaultsNorReadAgain)
{
    AppearanceSettings pushed;
    pushed.textScale = 1.4;
    backend->seedSettings("/settings/appearance", R"({"text_scale":0.9})");
    // The appearance read fails, yet a record pushed over the event socket is already there.
    backend->script("GET", "/settings/appearance", {ScriptedAnswer::json(500, R"({"detail":"busy"})"), ScriptedAnswer::json(500, "{}")});
    client().settingsCaches().cachedAppearanceSettings.replace(pushed);
    GeneralSettings written;
    written.hasCompletedOnboarding = true;
    client().settingsCaches().cachedGeneralSettings.replace(written);
    onboardingCompletedLocally();
    launch();
    runFor(3s);
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get(), pushed);
    EXPECT_EQ(AestheticSystem::user().textScale, 1.4);
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get(), written);
    EXPECT_EQ(requestsTo("/settings/appearance").size(), 1u);
    EXPECT_TRUE(requestsTo("/settings/general").empty());
}

TEST_F(AppDelegateLaunchTests, TheLaunchInstallsTheWindowsTheServicesReach)
{
    onboardingCompletedLocally();
    launch();
    runFor(1s);
    ASSERT_TRUE(socket->isConnected.get());

    // The backend's question sees the visible result surface.
    auto& presentation = AgentTaskResultPresentationCoordinator::shared();
    presentation.isStandaloneVisible = true;
    presentation.standaloneFocusedRowState = AgentTaskFocusedRow{"root", false, true, true};
    backend->sendToSockets({false, R"({"type":"widget_state_query","request_id":"w1"})", {}});
    std::optional<boost::json::object> answer;
    ASSERT_TRUE(env.runUntil([&] {
        for (const auto& opened : backend->sockets())
            for (const auto& frame : opened.frames)
                if (frame.data.find("widget_state_response") != std::string::npos)
                    answer = json::parse(frame.data).as_object();
        return answer.has_value();
    }));
    presentation = {};
    EXPECT_EQ(answer->at("has_completed_result"), true);
    EXPECT_EQ(answer->at("root_task_id"), "root");

    // A hot key opens the status item's own dictation widget.
    client().settingsCaches().cachedTranscriptionSettings.replace({});
    const auto dictation = delegate->statusBarManager->transcriptionController;
    ASSERT_FALSE(dictation->isWidgetOpen());
    run(hotkeys->handleTranscriptionHotkey());
    EXPECT_TRUE(dictation->isWidgetOpen());
}

} // namespace
} // namespace nuvlo
