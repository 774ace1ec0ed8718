#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Platform/JSON/Coding.h"
#include "Services/Hotkeys/HotkeyClock.h"
#include "Services/Hotkeys/HotkeyServiceTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::KeyCombination;
using platform::KeyModifiers;
using Calls = std::vector<std::string>;
using State = ScriptedDictation::State;

constexpr KeyCombination commandD{2, KeyModifiers::command};

class TranscriptionHotkey : public HotkeyServiceTest {
protected:
    // Binds dictation to Command+D instead of the double press.
    void bindCombination()
    {
        auto table = json::parse(defaultHotkeySettings()).as_object();
        table["transcribe_audio"] = json::parse(R"({"key":"d","enabled":true,"modifiers":["command"]})");
        backend->seedSettings("/settings/hotkeys", json::write(table));
    }
};

TEST_F(TranscriptionHotkey, APushToTalkReleaseDuringThePendingStartStopsTheRecordingOnceItRuns)
{
    setTranscriptionPushToTalk(true, 750);
    dictation->startDuration = 2s;
    makeService();
    configure();
    doublePress(KeyModifiers::command, 150ms);
    EXPECT_EQ(dictation->calls, Calls{"start"});
    ASSERT_TRUE(hotkeyService->transcriptionHotkeyGestureState.ownedStartGesture);

    env.fastForwardBy(1s);
    modifiers(KeyModifiers::none);
    EXPECT_TRUE(hotkeyService->transcriptionHotkeyGestureState.ownedStartGesture->hasDeferredStop);
    EXPECT_EQ(dictation->calls, Calls{"start"});
    env.fastForwardBy(1s);
    EXPECT_EQ(dictation->calls, (Calls{"start", "stop"}));
    EXPECT_FALSE(hotkeyService->transcriptionHotkeyGestureState.ownedStartGesture);
}

TEST_F(TranscriptionHotkey, AShortReleaseTogglesAndTheNextDoublePressStops)
{
    setTranscriptionPushToTalk(true, 750);
    makeService();
    configure();
    doublePress(KeyModifiers::command, 150ms);
    env.fastForwardBy(100ms);
    modifiers(KeyModifiers::none);
    EXPECT_EQ(dictation->state, State::recording);
    EXPECT_FALSE(hotkeyService->transcriptionHotkeyGestureState.ownedStartGesture);

    env.fastForwardBy(1s);
    doublePress(KeyModifiers::command, 150ms);
    EXPECT_EQ(dictation->calls, (Calls{"start", "stop"}));
    // While the recording is transcribed a double press does nothing.
    modifiers(KeyModifiers::none);
    env.fastForwardBy(1s);
    doublePress(KeyModifiers::command, 150ms);
    EXPECT_EQ(dictation->calls, (Calls{"start", "stop"}));
}

TEST_F(TranscriptionHotkey, ASuppressedDoublePressOnlyClearsTheGesture)
{
    makeService();
    configure();
    hotkeyService->transcriptionHotkeyGestureState.ownedStartGesture = TranscriptionHotkeyGestureState::OwnedStartGesture{};
    hotkeyService->isTranscriptionHotkeySuppressed = true;
    doublePress(KeyModifiers::command, 150ms);
    EXPECT_TRUE(dictation->calls.empty());
    EXPECT_FALSE(hotkeyService->transcriptionHotkeyGestureState.ownedStartGesture);
    EXPECT_FALSE(hotkeyService->lastHotkeyTimestamp);
}

TEST_F(TranscriptionHotkey, ACombinationHeldWhileStartingCancelsTheStartAtRelease)
{
    bindCombination();
    setTranscriptionPushToTalk(true, 750);
    dictation->startDuration = 3s;
    makeService();
    configure();
    EXPECT_TRUE(hotKeys().press(commandD));
    env.runUntilIdle();
    env.fastForwardBy(2s);
    EXPECT_TRUE(hotKeys().release(commandD));
    env.runUntilIdle();
    EXPECT_EQ(dictation->calls, (Calls{"start", "cancel"}));
    env.fastForwardBy(2s);
    EXPECT_FALSE(dictation->isRecording.get());
}

TEST_F(TranscriptionHotkey, CombinationPressesToggleAndShortOrPushToTalkOffReleasesStopNothing)
{
    bindCombination();
    makeService();
    configure();
    hotKeys().press(commandD);
    env.runUntilIdle();
    env.fastForwardBy(2s);
    hotKeys().release(commandD);
    env.runUntilIdle();
    EXPECT_EQ(dictation->calls, Calls{"start"});
    EXPECT_EQ(dictation->state, State::recording);

    hotKeys().press(commandD);
    env.runUntilIdle();
    EXPECT_EQ(dictation->calls, (Calls{"start", "stop"}));
    // A press while the last recording is transcribed starts a new one.
    env.fastForwardBy(1s);
    hotKeys().press(commandD);
    env.runUntilIdle();
    EXPECT_EQ(dictation->calls, (Calls{"start", "stop", "start"}));
}

// Intervals are whole ticks of the monotonic clock: a gap of exactly a threshold meets it and one
// tick either side falls on its own side. (The test's wall time is today's, where seconds since
// 1970 as a double miss these thresholds by a quarter of a microsecond.)
TEST_F(TranscriptionHotkey, TheDoublePressDebounceAndPushToTalkThresholdsHoldToTheTick)
{
    constexpr runtime::Duration tick{1};
    using Table = std::vector<std::pair<runtime::Duration, bool>>;
    const auto freshService = [&] {
        dictation = std::make_shared<ScriptedDictation>();
        makeService();
        configure();
    };
    // A second press within 0.2 s is a double press.
    for (const auto& [gap, doubles] : Table{{200ms - tick, true}, {200ms, true}, {200ms + tick, false}}) {
        SCOPED_TRACE(fmt::format("double press after {} ns", gap.count()));
        freshService();
        doublePress(KeyModifiers::command, gap);
        EXPECT_EQ(dictation->calls, doubles ? Calls{"start"} : Calls{});
    }
    // A press 0.3 s or more after an accepted one is handled.
    for (const auto& [gap, handled] : Table{{300ms - tick, false}, {300ms, true}, {300ms + tick, true}}) {
        SCOPED_TRACE(fmt::format("press after {} ns", gap.count()));
        freshService();
        hotKeys().press({100, KeyModifiers::none});
        const auto accepted = hotkeyService->lastHotkeyTimestamp;
        ASSERT_TRUE(accepted);
        env.fastForwardBy(gap);
        hotKeys().press({49, KeyModifiers::option});
        EXPECT_EQ(hotkeyService->lastHotkeyTimestamp, handled ? *accepted + gap : *accepted);
    }
    // A double press held 0.75 s or more is push-to-talk: its release stops the recording.
    setTranscriptionPushToTalk(true, 750);
    for (const auto& [hold, pushToTalk] : Table{{750ms - tick, false}, {750ms, true}, {750ms + tick, true}}) {
        SCOPED_TRACE(fmt::format("held {} ns", hold.count()));
        freshService();
        doublePress(KeyModifiers::command, 150ms);
        env.fastForwardBy(hold);
        modifiers(KeyModifiers::none);
        EXPECT_EQ(dictation->calls, pushToTalk ? (Calls{"start", "stop"}) : Calls{"start"});
    }
}

TEST_F(TranscriptionHotkey, TheDebounceIsSharedByEveryActionAndARefusedPressDoesNotMoveIt)
{
    makeService();
    configure();
    hotKeys().press({100, KeyModifiers::none});
    const auto accepted = hotkeyService->lastHotkeyTimestamp;
    ASSERT_TRUE(accepted);
    env.fastForwardBy(200ms);
    hotKeys().press({49, KeyModifiers::option});
    EXPECT_EQ(hotkeyService->lastHotkeyTimestamp, accepted);
    env.fastForwardBy(200ms);
    hotKeys().press({49, KeyModifiers::option});
    EXPECT_GT(hotkeyService->lastHotkeyTimestamp, *accepted + 350ms);
    waitFor([&] { return requestsTo("/api/v1/voice-listener/wake-word-callback").size() == 1; });
    EXPECT_EQ(requestsTo("/hotkeys/conversation").size(), 1u);
}

TEST_F(TranscriptionHotkey, OneKeyUpReleasesEveryActionItMatches)
{
    auto table = json::parse(defaultHotkeySettings()).as_object();
    table["transcribe_audio"] = json::parse(R"({"key":"k","enabled":true,"modifiers":["command"]})");
    table["assistant_session"] = json::parse(R"({"key":"K","enabled":true,"modifiers":["cmd"]})");
    backend->seedSettings("/settings/hotkeys", json::write(table));
    setTranscriptionPushToTalk(true, 750);
    scriptGeneralPushToTalk(true, 750);
    makeService();
    configure();
    dictation->isOpen = true;
    dictation->state = State::recording;
    dictation->isRecording.set(true);
    AssistantSessionWindowController::show();
    AssistantSessionWindowController::sharedController()->viewModel->isRecording.set(true);
    const auto now = hotkeyNow();
    hotkeyService->hotkeyPressTimestamps = {{"transcribe_audio", now}, {"assistantSession", now}};
    env.fastForwardBy(1s);

    platform::KeyEvent up;
    up.type = platform::KeyEventType::keyUp;
    up.keyCode = 40;
    up.modifiers = KeyModifiers::command;
    platform->keyEvents->send(up, platform::headless::KeyEventTarget::thisApplication);
    waitFor([&] { return !AssistantSessionWindowController::sharedController()->viewModel->isRecording.get(); });
    EXPECT_EQ(dictation->calls, Calls{"stop"});
    EXPECT_TRUE(hotkeyService->hotkeyPressTimestamps.empty());
}

} // namespace
} // namespace nuvlo::testing
