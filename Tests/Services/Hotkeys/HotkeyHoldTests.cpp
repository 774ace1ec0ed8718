// A held push-to-talk while its registration is replaced, dropped or suspended: letting go ends
// what the press started, whatever happened to the table in between.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/JSON/Coding.h"
#include "Services/Hotkeys/HotkeyServiceTest.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::KeyCombination;
using platform::KeyModifiers;
using Calls = std::vector<std::string>;

constexpr KeyCombination heldCommandD{2, KeyModifiers::command};
constexpr KeyCombination heldOptionSpace{49, KeyModifiers::option};

// What happens while the key is held.
enum class WhileHeld { newTable, sameTable, otherRowSaved, switchedOff, switchedOffAndOn, captureStarted, captureStartedAndEnded };

constexpr WhileHeld everyChange[] = {WhileHeld::newTable,        WhileHeld::sameTable,
                                     WhileHeld::otherRowSaved,   WhileHeld::switchedOff,
                                     WhileHeld::switchedOffAndOn, WhileHeld::captureStarted,
                                     WhileHeld::captureStartedAndEnded};

std::string_view changeName(WhileHeld change)
{
    constexpr std::string_view names[] = {"a new table",  "the same table re-applied", "another row saved", "hot keys off",
                                          "off and on", "a capture started",         "a capture started and ended"};
    return names[static_cast<int>(change)];
}

class HotkeyHold : public HotkeyServiceTest {
protected:
    // The stand-in's table with `rows` replaced (backend JSON form).
    void store(const std::map<std::string, std::string>& rows)
    {
        auto table = json::parse(defaultHotkeySettings()).as_object();
        for (const auto& [id, row] : rows)
            table[id] = json::parse(row);
        backend->seedSettings("/settings/hotkeys", json::write(table));
        stored_ = rows;
    }
    // A fresh service and controller on the stored table, hot keys on.
    void start()
    {
        dictation = std::make_shared<ScriptedDictation>();
        delegate->statusBarManager = std::make_shared<StatusBarManager>();
        makeService();
        configure();
        capture_ = std::make_unique<HotkeyRecordingCapture>([this]() -> HotkeyService& { return *hotkeyService; });
    }
    // `change` happens to the table while the key is held; `heldRow` is the row held, `moved` the
    // same row on another key.
    void happen(WhileHeld change, const std::string& heldRow, const std::string& moved)
    {
        switch (change) {
        case WhileHeld::newTable: {
            auto rows = stored_;
            rows[heldRow] = moved;
            store(rows);
            run(hotkeyService->refreshHotkeys());
            break;
        }
        case WhileHeld::sameTable:
            configure();
            break;
        case WhileHeld::otherRowSaved: {
            auto rows = stored_;
            rows["conversation_toggle"] = R"({"key":"F9","enabled":true,"modifiers":[]})";
            store(rows);
            auto saved = json::decode<HotkeyService::Rows>(json::parse(*backend->settings("/settings/hotkeys")));
            run(hotkeyService->refreshHotkeys(std::move(saved)));
            break;
        }
        case WhileHeld::switchedOff:
            hotkeyService->toggleHotkeys();
            env.settle();
            break;
        case WhileHeld::switchedOffAndOn:
            hotkeyService->toggleHotkeys();
            env.settle();
            hotkeyService->toggleHotkeys();
            waitFor([&] { return !registered().empty(); });
            break;
        case WhileHeld::captureStarted:
            capture_->startCapture(nullptr, [](std::string) {}, [] {});
            break;
        case WhileHeld::captureStartedAndEnded:
            capture_->startCapture(nullptr, [](std::string) {}, [] {});
            capture_->cancelCapture();
            break;
        }
        env.runUntilIdle();
    }
    void finish()
    {
        capture_->cancelCapture();
        // A finished agent task opens its result widget; it goes with the case.
        if (const auto widget = AgentTaskResultWidgetController::shared())
            widget->dismiss();
        env.settle();
    }

    std::unique_ptr<HotkeyRecordingCapture> capture_;

private:
    std::map<std::string, std::string> stored_;
};

// Release timing: while the start runs (a 2 s start let go of after 1 s) or once it has run.
struct Timing {
    std::string_view name;
    runtime::Duration start;
    Calls calls;
};

TEST_F(HotkeyHold, ADictationCombinationHeldWhileTheTableChangesEndsWhenLetGo)
{
    setTranscriptionPushToTalk(true, 750);
    const std::string held = R"({"key":"d","enabled":true,"modifiers":["command"]})";
    const std::string moved = R"({"key":"e","enabled":true,"modifiers":["command"]})";
    for (const auto& timing : {Timing{"during the start", 2s, {"start", "cancel"}}, Timing{"after the start", 200ms, {"start", "stop"}}}) {
        for (const auto change : everyChange) {
            SCOPED_TRACE(fmt::format("{}, let go {}", changeName(change), timing.name));
            store({{"transcribe_audio", held}});
            start();
            dictation->startDuration = timing.start;
            hotKeys().press(heldCommandD);
            env.runUntilIdle();
            env.fastForwardBy(500ms);
            happen(change, "transcribe_audio", moved);
            env.fastForwardBy(500ms);
            hotKeys().release(heldCommandD);
            env.runUntilIdle();
            env.fastForwardBy(5s);
            EXPECT_EQ(dictation->calls, timing.calls);
            EXPECT_FALSE(dictation->isRecording.get());
            finish();
        }
    }
}

TEST_F(HotkeyHold, ADictationDoublePressHeldWhileTheTableChangesEndsWhenLetGo)
{
    setTranscriptionPushToTalk(true, 750);
    const std::string moved = R"({"key":"k","enabled":true,"modifiers":["command"]})";
    for (const auto& timing : {Timing{"during the start", 2s, {"start", "stop"}}, Timing{"after the start", 200ms, {"start", "stop"}}}) {
        for (const auto change : everyChange) {
            SCOPED_TRACE(fmt::format("{}, let go {}", changeName(change), timing.name));
            store({});
            start();
            dictation->startDuration = timing.start;
            doublePress(KeyModifiers::command, 150ms);
            env.fastForwardBy(500ms);
            happen(change, "transcribe_audio", moved);
            env.fastForwardBy(500ms);
            modifiers(KeyModifiers::none);
            env.fastForwardBy(5s);
            EXPECT_EQ(dictation->calls, timing.calls);
            EXPECT_FALSE(dictation->isRecording.get());
            finish();
        }
    }
}

TEST_F(HotkeyHold, AnAgentTaskCombinationHeldWhileTheTableChangesEndsWhenLetGo)
{
    const std::string moved = R"({"key":"t","enabled":true,"modifiers":["command"]})";
    using AgentTiming = std::pair<std::string_view, runtime::Duration>;
    for (const auto& [timing, answerAfter] : {AgentTiming{"during the backend's acknowledgement", 2s}, AgentTiming{"after it", 200ms}}) {
        for (const auto change : everyChange) {
            SCOPED_TRACE(fmt::format("{}, let go {}", changeName(change), timing));
            store({});
            start();
            scriptGeneralPushToTalk(true, 750);
            backend->script("POST", "/api/v1/voice-listener/wake-word-callback",
                            {ScriptedAnswer::json(200, "{}").after(answerAfter)});
            hotKeys().press(heldOptionSpace);
            env.runUntilIdle();
            env.fastForwardBy(500ms);
            auto panel = delegate->statusBarManager->windowCoordinator.captureController();
            ASSERT_TRUE(panel);
            ASSERT_TRUE(panel->viewModel->isCapturing.get());
            happen(change, "agent_task", moved);
            env.fastForwardBy(500ms);
            hotKeys().release(heldOptionSpace);
            env.settle();
            env.fastForwardBy(5s);
            EXPECT_FALSE(panel->viewModel->isCapturing.get());
            EXPECT_EQ(panel->viewModel->stopCount(), 1);
            finish();
        }
    }
}

// A held key keeps one registration for its key-up, however often the table is applied meanwhile:
// one more would stay in force once the key-up is lost.
TEST_F(HotkeyHold, AHeldCombinationKeepsOneRegistrationWhileTheTableChanges)
{
    const std::string moved = R"({"key":"t","enabled":true,"modifiers":["command"]})";
    for (const auto change : everyChange) {
        SCOPED_TRACE(changeName(change));
        store({});
        start();
        scriptGeneralPushToTalk(true, 750);
        hotKeys().press(heldOptionSpace);
        env.runUntilIdle();
        happen(change, "agent_task", moved);
        env.settle();
        const auto table = hotkeyService->hotkeys.size() + (hotkeyService->escapeHotKey ? 1 : 0);
        EXPECT_LE(registered().size(), table + 1) << "the held key's registration and the table's";
        hotKeys().release(heldOptionSpace);
        env.settle();
        finish();
    }
}

// What takes the keyboard from the session while a dictation key is held: the system sends no
// key to a locked, sleeping or screen-saved session, so the key-up may be lost.
enum class Away { lock, displaySleep, systemSleep, screenSaver };

void setAway(platform::headless::HeadlessSessionState& session, Away away, bool gone)
{
    switch (away) {
    case Away::lock: session.setScreenLocked(gone); break;
    case Away::displaySleep: session.setDisplayAsleep(gone); break;
    case Away::systemSleep: session.setSystemAsleep(gone); break;
    case Away::screenSaver: session.setScreenSaverRunning(gone); break;
    }
}

TEST_F(HotkeyHold, ADictationHeldWhenTheSessionGoesAwayEndsOnceAndTheNextGestureStartsAgain)
{
    setTranscriptionPushToTalk(true, 750);
    const std::pair<Away, std::string_view> aways[] = {
        {Away::lock, "a lock"}, {Away::displaySleep, "a display sleep"}, {Away::systemSleep, "a system sleep"}, {Away::screenSaver, "the screen saver"}};
    for (const bool doublePressed : {false, true}) {
        for (const auto& [away, awayName] : aways) {
            for (const bool keyUpComes : {false, true}) {
                SCOPED_TRACE(fmt::format("a {} held across {}, the key-up {}", doublePressed ? "double press" : "combination",
                                         awayName, keyUpComes ? "coming after the return" : "lost"));
                store({{"transcribe_audio", R"({"key":"d","enabled":true,"modifiers":["command"]})"}});
                if (doublePressed)
                    store({});
                start();
                const auto hold = [&] {
                    if (doublePressed)
                        doublePress(KeyModifiers::command, 150ms);
                    else
                        hotKeys().press(heldCommandD);
                    env.runUntilIdle();
                };
                const auto letGo = [&] {
                    if (doublePressed)
                        modifiers(KeyModifiers::none);
                    else
                        hotKeys().release(heldCommandD);
                    env.runUntilIdle();
                };
                hold();
                env.fastForwardBy(1s);
                ASSERT_TRUE(dictation->isRecording.get());
                setAway(*platform->sessionState, away, true);
                env.runUntilIdle();
                env.fastForwardBy(30s);
                setAway(*platform->sessionState, away, false);
                env.runUntilIdle();
                EXPECT_FALSE(dictation->isRecording.get()) << "no recording once the session is back";
                EXPECT_EQ(dictation->calls, (Calls{"start", "stop"})) << "what was recorded is kept";
                if (keyUpComes)
                    letGo();
                env.fastForwardBy(5s);
                EXPECT_EQ(dictation->calls, (Calls{"start", "stop"})) << "the hold ends once";

                // The transcription is done: the next gesture starts the next dictation as usual.
                dictation->state = ScriptedDictation::State::idle;
                dictation->isOpen = false;
                hold();
                env.fastForwardBy(1s);
                EXPECT_EQ(dictation->calls, (Calls{"start", "stop", "start"}));
                letGo();
                env.fastForwardBy(5s);
                EXPECT_EQ(dictation->calls, (Calls{"start", "stop", "start", "stop"}));
                EXPECT_FALSE(dictation->isRecording.get());
                finish();
            }
        }
    }
}

} // namespace
} // namespace nuvlo::testing
