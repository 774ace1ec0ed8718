// The status item's manager against the stand-in in virtual time: what construction leaves for
// the first turn, the state refreshes, the notification listener and the menu's actions.
#include <atomic>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/StatusBar/StatusBarMenuBuilder.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Headless/HeadlessMenu.h"
#include "Platform/Headless/HeadlessStatusBar.h"
#include "Platform/Menu.h"
#include "Platform/NotificationCenter.h"
#include "Models/ActivityCaptureSettingsData.h"
#include "Platform/JSON/Coding.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Settings/SettingsCaches.h"
#include "Platform/Window.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/EventSocketTest.h"
#include "Support/StandInBackend/DefaultHotkeySettings.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using B = StatusBarMenuBuilder;
using testing::ScriptedAnswer;

// How a scripted read or change of the switch tests answers, each 2 s late.
enum class Answer { late, failed, dropped };

ScriptedAnswer answerAfter2s(Answer answer, const std::string& body)
{
    switch (answer) {
    case Answer::failed:
        return ScriptedAnswer::json(500, R"({"detail":"busy"})").after(2s);
    case Answer::dropped:
        return ScriptedAnswer::dropped().after(2s);
    case Answer::late:
        break;
    }
    return ScriptedAnswer::json(200, body).after(2s);
}

class StatusBarManagerTest : public testing::EventSocketTest {
protected:
    StatusBarManagerTest()
    {
        hotkeys = HotkeyService::make(client(), nullptr);
        auto refresh = std::make_shared<testing::StartedTask<void>>(client().updatePortAndCheckStatus());
        waitFor([&] { return refresh->done(); });
    }
    ~StatusBarManagerTest() override
    {
        manager.reset();
        hotkeys.reset();
        // A menu choice can open a feature window whose controller outlives the test: every page
        // window closes, as at the quit, before this test's platform goes.
        PageWindowHost::closeAll();
        env.runUntilIdle();
    }

    StatusBarManager& open()
    {
        manager = StatusBarManager::make(platform->statusBar, &client(), hotkeys.get());
        env.runUntilIdle();
        return *manager;
    }
    platform::MenuItem& item(int tag) { return *manager->statusBarItem.statusMenu->itemWithTag(tag); }
    void choose(const std::string& title)
    {
        dynamic_cast<platform::headless::HeadlessMenu&>(*manager->statusBarItem.statusMenu).invokeItem(title);
    }
    void post(std::string name, boost::json::object userInfo = {})
    {
        platform::environment().notifications->post(std::move(name), std::move(userInfo));
    }
    void scriptStatus(const std::string& path, const std::string& body) { backend->script("GET", path, {ScriptedAnswer::json(200, body)}); }

    std::shared_ptr<HotkeyService> hotkeys;
    std::shared_ptr<StatusBarManager> manager;
};

TEST_F(StatusBarManagerTest, TheItemAndMenuComeOnTheFirstTurnAfterConstruction)
{
    manager = StatusBarManager::make(platform->statusBar, &client(), hotkeys.get());
    EXPECT_TRUE(manager->transcriptionController);
    EXPECT_TRUE(platform->statusBar->items().empty());
    EXPECT_FALSE(manager->statusBarItem.statusMenu);

    env.runUntilIdle();
    ASSERT_EQ(platform->statusBar->items().size(), 1u);
    ASSERT_TRUE(manager->statusBarItem.statusMenu);
    EXPECT_EQ(platform->statusBar->items()[0]->menu(), manager->statusBarItem.statusMenu);
    EXPECT_EQ(manager->statusBarItem.statusMenu->items().size(), 23u);
    // The backend answered before the menu was built.
    EXPECT_TRUE(item(B::startupNoticeTag).isHidden);
    EXPECT_EQ(item(B::voiceActivationTag).title, "Voice Activation (\"Hey Nuvlo\")");

    manager->disableStatusItem();
    manager->disableStatusItem();
    EXPECT_FALSE(manager->statusBarItem.statusItem);
    EXPECT_FALSE(manager->statusBarItem.statusMenu);
}

TEST_F(StatusBarManagerTest, BothActivityCaptureReadsAreInFlightTogetherAndAFailedOneChangesNothing)
{
    open();
    ActivityCaptureSettingsData enabled;
    enabled.activityCaptureEnabled = true;
    const auto answer = [](const ActivityCaptureSettingsData& settings) {
        return R"({"status":"success","settings":)" + json::encodeJSON(settings) + "}";
    };
    const std::string idleStatus = R"({"frequency_minutes":5,"pending_captures_count":0,"failed_captures_count":0,)"
                                   R"("total_captures_today":0,"total_captures_last_7_days":0,"total_captures_last_30_days":0,)";
    backend->script("GET", "/settings/activity-capture", {ScriptedAnswer::json(200, answer(enabled)).after(5s)});
    backend->script("GET", "/activity-capture/status", {ScriptedAnswer::json(200, idleStatus + R"("enabled":true})").after(5s)});
    auto refresh = std::make_shared<testing::StartedTask<void>>(manager->refreshActivityCaptureState());
    waitFor([&] { return requestsTo("/settings/activity-capture").size() == 1 && requestsTo("/activity-capture/status").size() == 1; });
    EXPECT_FALSE(refresh->done());
    env.fastForwardBy(5s);
    waitFor([&] { return refresh->done(); });
    EXPECT_TRUE(manager->isActivityCaptureEnabled.get());
    EXPECT_TRUE(manager->isActivityCaptureActive.get());
    EXPECT_FALSE(item(B::activityCaptureTag).isHidden);
    EXPECT_TRUE(item(B::activityCaptureTag).isOn);

    backend->script("GET", "/settings/activity-capture", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    backend->script("GET", "/activity-capture/status", {ScriptedAnswer::json(200, idleStatus + R"("enabled":false})").after(5s)});
    run(manager->refreshActivityCaptureState());
    EXPECT_TRUE(manager->isActivityCaptureEnabled.get());
    EXPECT_TRUE(manager->isActivityCaptureActive.get());
}

TEST_F(StatusBarManagerTest, FeatureItemsShowWhileEnabledAndRunningFlagsDefaultToOff)
{
    open();
    scriptStatus("/ambient-suggestions/status", R"({"initialized":true,"enabled":true})");
    run(manager->refreshAmbientSuggestionState());
    EXPECT_FALSE(item(B::ambientSuggestionsTag).isHidden);
    EXPECT_FALSE(item(B::ambientSuggestionsTag).isOn);
    scriptStatus("/ambient-suggestions/status", R"({"initialized":true,"enabled":true,"is_running":true})");
    run(manager->refreshAmbientSuggestionState());
    EXPECT_TRUE(item(B::ambientSuggestionsTag).isOn);

    scriptStatus("/meeting-detection/status", R"({"initialized":true,"enabled":true})");
    run(manager->refreshMeetingDetectionState());
    EXPECT_TRUE(manager->isMeetingDetectionEnabled.get());
    EXPECT_FALSE(manager->isMeetingDetectionRunning.get());
    EXPECT_FALSE(item(B::meetingDetectionTag).isHidden);

    int published = 0;
    auto counting = manager->isMeetingDetectionEnabled.subscribeToChanges([&](bool) { ++published; });
    run(manager->refreshMeetingDetectionState());
    EXPECT_EQ(published, 1) << "an unchanged value is announced too";

    manager->updateActivityCaptureEnabledState(true);
    manager->isActivityCaptureActive.set(true);
    manager->updateActivityCaptureEnabledState(true);
    EXPECT_TRUE(manager->isActivityCaptureActive.get());
    manager->updateActivityCaptureEnabledState(false);
    EXPECT_FALSE(manager->isActivityCaptureActive.get());
    EXPECT_TRUE(item(B::activityCaptureTag).isHidden);
}

TEST_F(StatusBarManagerTest, TheListenerFollowsRecordingAndHotKeyNotifications)
{
    open();
    for (const auto& userInfo : {boost::json::object{}, boost::json::object{{"isRecording", "yes"}}}) {
        post("RecordingStateChanged", userInfo);
        EXPECT_FALSE(manager->statusBarItem.isRecordingState);
    }
    const auto titlesBefore = item(B::conversationTag).title;
    post("RecordingStateChanged", {{"isRecording", true}});
    EXPECT_TRUE(manager->statusBarItem.isRecordingState);
    EXPECT_EQ(item(B::conversationTag).title, titlesBefore);

    HotkeyBinding f8;
    f8.key = "F8";
    hotkeys->hotkeyBindings["conversation_toggle"] = f8;
    hotkeys->isEnabled.set(true);
    post("HotkeyBindingsChanged");
    EXPECT_TRUE(manager->statusBarItem.isActiveState);
    EXPECT_TRUE(item(B::hotkeysTag).isOn);
    EXPECT_EQ(item(B::conversationTag).title, "Conversation\tF8");

    // The dictation widget's own publisher reaches the icon a turn later.
    manager->transcriptionController->recordingStatePublisher().set(true);
    manager->transcriptionController->recordingStatePublisher().set(false);
    EXPECT_TRUE(manager->statusBarItem.isRecordingState);
    env.runUntilIdle();
    EXPECT_FALSE(manager->statusBarItem.isRecordingState);
}

TEST_F(StatusBarManagerTest, TheVoiceModeItemFollowsThePhase)
{
    open();
    backend->script("GET", "/voice-mode/status", {ScriptedAnswer::json(200, R"({"enabled":false})")});
    run(manager->startVoiceModeIntegration());
    auto& phase = VoiceModeCoordinator::shared().phase;
    const auto before = phase.get();
    for (const auto& [kind, checked] : std::vector<std::pair<VoiceModePhase::Kind, bool>>{
             {VoiceModePhase::Kind::suspended, true}, {VoiceModePhase::Kind::failed, false},
             {VoiceModePhase::Kind::listening, true}, {VoiceModePhase::Kind::off, false}}) {
        phase.set(VoiceModePhase::of(kind));
        EXPECT_EQ(item(B::voiceModeTag).isOn, checked) << VoiceModePhase::of(kind).name();
    }
    phase.set(before);
}

TEST_F(StatusBarManagerTest, TogglesFollowTheBackendsAnswerAndKeepTheStateOnFailure)
{
    open();
    // Every toggle ends by redrawing the icon, which announces it.
    int redraws = 0;
    auto counting = platform::environment().notifications->addObserver(StatusBarItem::iconDidChangeNotification,
                                                                       [&](const platform::Notification&) { ++redraws; });
    backend->script("PUT", "/settings/voice-listener/settings",
                    {ScriptedAnswer::json(200, R"({"status":"success","updated_settings":{"voice_listener_enabled":false}})")});
    choose("Voice Activation (\"Hey Nuvlo\")");
    waitFor([&] { return redraws == 1; });
    EXPECT_EQ(requestsTo("/settings/voice-listener/settings")[0].body, R"({"voice_listener_enabled":true})");
    EXPECT_FALSE(item(B::voiceActivationTag).isOn) << "the refused change stays off";

    manager->updateActivityCaptureEnabledState(true);
    manager->isActivityCaptureActive.set(true);
    backend->script("POST", "/activity-capture/toggle", {ScriptedAnswer::json(500, R"({"detail":"no"})")});
    // The refused toggle is followed by a read of what runs: still on.
    scriptStatus("/activity-capture/status", R"({"frequency_minutes":5,"pending_captures_count":0,"failed_captures_count":0,)"
                                             R"("total_captures_today":0,"total_captures_last_7_days":0,)"
                                             R"("total_captures_last_30_days":0,"enabled":true})");
    const int before = redraws;
    choose("Activity Capture");
    waitFor([&] { return redraws > before; });
    EXPECT_EQ(requestsTo("/activity-capture/toggle").size(), 1u);
    EXPECT_EQ(requestsTo("/activity-capture/status").size(), 1u);
    EXPECT_TRUE(manager->isActivityCaptureActive.get());

    backend->script("POST", "/meeting-detection/start", {ScriptedAnswer::hanging()});
    scriptStatus("/meeting-detection/status", R"({"initialized":true,"enabled":true,"is_running":true})");
    manager->isMeetingDetectionEnabled.set(true);
    manager->updateMenu();
    choose("Meeting/Call Detection");
    waitFor([&] { return requestsTo("/meeting-detection/start").size() == 1; });
    env.fastForwardBy(119s);
    EXPECT_TRUE(requestsTo("/meeting-detection/status").empty());
    env.fastForwardBy(2s);
    waitFor([&] { return manager->isMeetingDetectionRunning.get(); });
    EXPECT_TRUE(item(B::meetingDetectionTag).isOn);
}

// The backend as the test holds it: the start-up read sees the switch as it is when the read
// arrives and answers late (or fails); each change is stored and answered 0.5 s later.
TEST_F(StatusBarManagerTest, TheVoiceActivationMarkIsWhatTheBackendHoldsWhenTheStartUpReadRacesTheChoices)
{
    constexpr auto path = "/settings/voice-listener/settings";
    enum class Read { answers, fails, dropped };
    std::atomic<bool> held{false};
    std::atomic<int> reads{0};
    std::atomic<Read> firstRead{Read::answers};
    std::atomic<runtime::Duration::rep> firstReadAfter{0};
    const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    backend->handle("GET", path, [&](const testing::RecordedRequest&) {
        const auto body = R"({"status":"success","settings":{"voice_listener_enabled":)" + flag(held) + "}}";
        if (reads++ > 0)
            return ScriptedAnswer::json(200, body);
        const runtime::Duration after{firstReadAfter.load()};
        switch (firstRead.load()) {
        case Read::fails:
            return ScriptedAnswer::json(503, R"({"detail":"busy"})").after(after);
        case Read::dropped:
            return ScriptedAnswer::dropped().after(after);
        case Read::answers:
            break;
        }
        return ScriptedAnswer::json(200, body).after(after);
    });
    backend->handle("PUT", path, [&](const testing::RecordedRequest& request) {
        held = json::parse(request.body).at("voice_listener_enabled").as_bool();
        return ScriptedAnswer::json(200, R"({"status":"success","updated_settings":{"voice_listener_enabled":)" + flag(held) + "}}")
            .after(500ms);
    });
    const std::pair<Read, std::string_view> kinds[] = {{Read::answers, "answering"}, {Read::fails, "failing"}, {Read::dropped, "dropped"}};
    // Choices come at 1 s, 3 s and 5 s: the read lands before them, after the first, or after all.
    const std::pair<runtime::Duration, std::string_view> landings[] = {{500ms, "before"}, {2s, "after the first"}, {8s, "after all"}};
    for (const auto& [kind, kindName] : kinds) {
        for (const auto& [after, landing] : landings) {
            for (int choices = 1; choices <= 3; ++choices) {
                SCOPED_TRACE(fmt::format("a read {} {} of {} choice(s)", kindName, landing, choices));
                held = false;
                reads = 0;
                firstRead = kind;
                firstReadAfter = after.count();
                open();
                auto reading = std::make_shared<testing::StartedTask<void>>(manager->loadInitialVoiceListenerState());
                env.settle();
                for (int choice = 0; choice < choices; ++choice) {
                    env.fastForwardBy(choice == 0 ? 1s : 2s);
                    choose("Voice Activation (\"Hey Nuvlo\")");
                    env.settle();
                }
                env.fastForwardBy(10s);
                ASSERT_TRUE(env.runUntil([&] { return reading->done(); }));
                EXPECT_EQ(manager->isVoiceListenerEnabled.get(), held.load());
                EXPECT_EQ(item(B::voiceActivationTag).isOn, held.load());

                // The next choice asks for the other state than the backend's.
                const bool backendHeld = held;
                const auto puts = requestsTo(path).size();
                choose("Voice Activation (\"Hey Nuvlo\")");
                env.fastForwardBy(1s);
                const auto sent = requestsTo(path);
                ASSERT_GT(sent.size(), puts);
                EXPECT_EQ(sent.back().body, R"({"voice_listener_enabled":)" + flag(!backendHeld) + "}");
                manager.reset();
                env.settle();
            }
        }
    }
}

// The backend as the test holds it: each switch's state changes as its change arrives (a failed
// change leaves it), and the change is answered 2 s later, or its connection dropped then; a read
// answers at once with what is held.
TEST_F(StatusBarManagerTest, AMenuSwitchChosenAgainWhileAnAnswerIsOutShowsWhatTheBackendHolds)
{
    std::atomic<bool> held{false};
    std::atomic<Answer> answer{Answer::late};
    const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    const auto answered = [&](const std::string& body) { return answerAfter2s(answer, body); };
    const auto change = [&](bool on) {
        if (answer != Answer::failed)
            held = on;
    };
    constexpr auto voicePath = "/settings/voice-listener/settings";
    backend->handle("GET", voicePath, [&](const testing::RecordedRequest&) {
        return ScriptedAnswer::json(200, R"({"status":"success","settings":{"voice_listener_enabled":)" + flag(held) + "}}");
    });
    backend->handle("PUT", voicePath, [&](const testing::RecordedRequest& request) {
        change(json::parse(request.body).at("voice_listener_enabled").as_bool());
        return answered(R"({"status":"success","updated_settings":{"voice_listener_enabled":)" + flag(held) + "}}");
    });
    backend->handle("GET", "/activity-capture/status", [&](const testing::RecordedRequest&) {
        return ScriptedAnswer::json(200, R"({"frequency_minutes":5,"pending_captures_count":0,"failed_captures_count":0,)"
                                         R"("total_captures_today":0,"total_captures_last_7_days":0,)"
                                         R"("total_captures_last_30_days":0,"enabled":)" + flag(held) + "}");
    });
    backend->handle("POST", "/activity-capture/toggle", [&](const testing::RecordedRequest&) {
        change(!held);
        return answered(R"({"status":"success"})");
    });
    backend->handle("GET", "/meeting-detection/status", [&](const testing::RecordedRequest&) {
        return ScriptedAnswer::json(200, R"({"initialized":true,"enabled":true,"is_running":)" + flag(held) + "}");
    });
    for (const auto* operation : {"/meeting-detection/start", "/meeting-detection/stop"})
        backend->handle("POST", operation, [&, starts = std::string(operation).ends_with("start")](const testing::RecordedRequest&) {
            change(starts);
            return answered(R"({"status":"success"})");
        });

    struct Switch {
        std::string_view title;
        int tag;
        runtime::Observable<bool> StatusBarManager::*shown;
    };
    const Switch switches[] = {
        {"Voice Activation (\"Hey Nuvlo\")", B::voiceActivationTag, &StatusBarManager::isVoiceListenerEnabled},
        {"Activity Capture", B::activityCaptureTag, &StatusBarManager::isActivityCaptureActive},
        {"Meeting/Call Detection", B::meetingDetectionTag, &StatusBarManager::isMeetingDetectionRunning},
    };
    const std::pair<Answer, std::string_view> answers[] = {{Answer::late, "late"}, {Answer::failed, "failed"}, {Answer::dropped, "dropped"}};
    // The choices come in one turn, or 0.3 s apart while the answer to the one before is out.
    const std::pair<runtime::Duration, std::string_view> gaps[] = {{0s, "in one turn"}, {300ms, "while an answer is out"}};
    for (const auto& [title, tag, shown] : switches) {
        for (const auto& [kind, kindName] : answers) {
            for (const auto& [gap, gapName] : gaps) {
                for (int choices = 2; choices <= 3; ++choices) {
                    SCOPED_TRACE(fmt::format("{} chosen {} times {}, answers {}", title, choices, gapName, kindName));
                    held = false;
                    answer = kind;
                    open();
                    manager->updateActivityCaptureEnabledState(true);
                    manager->isMeetingDetectionEnabled.set(true);
                    manager->updateMenu();
                    for (int choice = 0; choice < choices; ++choice) {
                        if (choice > 0 && gap > 0s)
                            env.fastForwardBy(gap);
                        choose(std::string(title));
                    }
                    for (int second = 0; second < 20; ++second)
                        env.fastForwardBy(1s);
                    env.settle();
                    EXPECT_EQ((*manager.*shown).get(), held.load());
                    EXPECT_EQ(item(tag).isOn, held.load());
                    if (kind == Answer::late) {
                        EXPECT_EQ(held.load(), choices % 2 == 1) << "each choice turns the switch over";
                    }
                    manager.reset();
                    env.settle();
                }
            }
        }
    }
}

// The hot keys are the client's own: chosen again and again, the switch ends as chosen, and
// whenever its mark shows on the table's combinations are registered, whatever the reloads answer.
TEST_F(StatusBarManagerTest, TheHotKeySwitchChosenAgainEndsAsChosenAndActsWheneverItShowsOn)
{
    std::atomic<Answer> answer{Answer::late};
    const auto table = R"({"status":"success","settings":)" + testing::defaultHotkeySettings() + "}";
    std::atomic<bool> loaded{false};
    backend->handle("GET", "/settings/hotkeys", [&](const testing::RecordedRequest&) {
        if (!loaded)
            return ScriptedAnswer::json(200, table);
        return answerAfter2s(answer, table);
    });
    const std::pair<Answer, std::string_view> answers[] = {{Answer::late, "late"}, {Answer::failed, "failed"}, {Answer::dropped, "dropped"}};
    const std::pair<runtime::Duration, std::string_view> gaps[] = {{0s, "in one turn"}, {300ms, "while a reload is out"}};
    for (const auto& [kind, kindName] : answers) {
        for (const auto& [gap, gapName] : gaps) {
            for (int choices = 2; choices <= 3; ++choices) {
                SCOPED_TRACE(fmt::format("chosen {} times {}, reloads {}", choices, gapName, kindName));
                loaded = false;
                answer = kind;
                hotkeys = HotkeyService::make(client(), nullptr);
                open();
                hotkeys->toggleHotkeys();
                waitFor([&] { return platform->hotKeys->registered().size() == 3u; });
                loaded = true;
                const auto actsWhenShownOn = [&] {
                    if (item(B::hotkeysTag).isOn) {
                        EXPECT_EQ(platform->hotKeys->registered().size(), 3u) << "shown on";
                    }
                };
                for (int choice = 0; choice < choices; ++choice) {
                    if (choice > 0 && gap > 0s)
                        env.fastForwardBy(gap);
                    choose(B::hotkeysTitle);
                    env.runUntilIdle();
                    actsWhenShownOn();
                }
                for (int step = 0; step < 40; ++step) {
                    env.fastForwardBy(500ms);
                    actsWhenShownOn();
                }
                env.settle();
                EXPECT_EQ(item(B::hotkeysTag).isOn, hotkeys->isEnabled.get());
                EXPECT_EQ(hotkeys->isEnabled.get(), choices % 2 == 0) << "each choice turns the switch over";
                actsWhenShownOn();
                manager.reset();
                hotkeys.reset();
                env.settle();
            }
        }
    }
}

TEST_F(StatusBarManagerTest, QuitWaitsForAHangingShutdownRequestUntilItGivesUp)
{
    open();
    backend->script("POST", "/shutdown", {ScriptedAnswer::hanging()});
    choose("Quit");
    waitFor([&] { return requestsTo("/shutdown").size() == 1; });
    EXPECT_TRUE(APIClient::isBackendShuttingDown());
    env.fastForwardBy(50s);
    EXPECT_FALSE(platform->application->isTerminated());
    env.fastForwardBy(15s);
    waitFor([&] { return platform->application->isTerminated(); });
}

TEST_F(StatusBarManagerTest, TranscriptionHistoryOpensTheSettingsAtItsTab)
{
    platform->windows->setScreens({{1, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1055}}}});
    client().settingsCaches().cachedAppearanceSettings.replace(AppearanceSettings{});
    auto settings = SettingsShellWindowController::make(client(), service().shared_from_this(),
                                                        [] { return NuvloWebViewConfigurationFactory::Options{}; });
    open();
    manager->settingsWindow = [settings]() -> SettingsShellWindowController& { return *settings; };
    choose("   Transcription History");
    ASSERT_TRUE(settings->window());
    EXPECT_TRUE(settings->window()->isVisible());
    const SettingsShellWindowController::Navigation expected{{"tabId", "transcription"}, {"subTabId", "history"}};
    EXPECT_EQ(settings->pendingSettingsShellNavigation, expected);
    settings->window()->close();
    env.runUntilIdle();
}

TEST_F(StatusBarManagerTest, TheWritingAssistantChosenFromTheMenuHoldsNoKey)
{
    open();
    choose("Open Vask (Quick Assist)");
    // The writing assistant's window opens once its settings are read.
    waitFor([] {
        const auto& shown = AssistantSessionWindowController::sharedController();
        return shown && shown->window() && shown->window()->isVisible();
    });
    // No key went down, so no key-up will ever end a hold.
    EXPECT_FALSE(hotkeys->hotkeyPressTimestamps.contains("assistantSession"));
}

TEST_F(StatusBarManagerTest, AProblemReportFromTheMenuNamesTheStatusBarAndGoesOnWithoutABundle)
{
    open();
    backend->script("POST", "/diagnostics/problem-report", {ScriptedAnswer::json(500, R"({"detail":"no bundle"})")});
    choose("Report a Problem on GitHub…");
    waitFor([&] {
        const auto log = allLog();
        return std::any_of(log.begin(), log.end(), [](const DevLogEntry& entry) {
            return entry.context == "ProblemReport" && entry.text.find("Could not build the diagnostics bundle") != std::string::npos;
        });
    });
    ASSERT_EQ(requestsTo("/diagnostics/problem-report").size(), 1u);
    EXPECT_NE(requestsTo("/diagnostics/problem-report")[0].body.find(R"("source":"status_bar")"), std::string::npos);
}

} // namespace
} // namespace nuvlo
