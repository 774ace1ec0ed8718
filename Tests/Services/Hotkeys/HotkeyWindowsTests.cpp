// The hot keys reach the application's windows only through what is installed: a fake shows each
// call, and with nothing installed a press acts as with no window.
#include <gtest/gtest.h>

#include "Services/Hotkeys/HotkeyKeyName.h"
#include "Services/Hotkeys/HotkeyServiceTest.h"
#include "Services/Hotkeys/HotkeyWindows.h"
#include "Support/Installed.h"

namespace nuvlo::testing {
namespace {

using Calls = std::vector<std::string>;

constexpr platform::KeyCombination escape{escapeKeyCode, platform::KeyModifiers::none};

class RecordingHotkeyWindows final : public HotkeyWindows {
public:
    bool hasStatusItem() const override { return true; }
    std::shared_ptr<TranscriptionHotkeyControlling> dictation() const override { return controller; }
    bool isCapturing() const override { return capturing; }
    void finishCapture() override { calls.push_back("finish capture"); }
    void cancelCapture() override { calls.push_back("cancel capture"); }
    bool completeFollowUpCapture() override
    {
        calls.push_back("complete follow-up");
        return followUpTakesPress;
    }
    bool assistantSessionRecords() const override { return assistantRecords; }
    void stopAssistantSessionRecording() override { calls.push_back("stop assistant"); }
    void cancelAssistantSession() override { calls.push_back("cancel assistant"); }
    boost::asio::awaitable<void> toggleAssistantSession(APIClient&) override
    {
        calls.push_back("toggle assistant");
        co_return;
    }
    void toggleBoard() override { calls.push_back("toggle board"); }

    std::shared_ptr<TranscriptionHotkeyControlling> controller;
    bool capturing = false;
    bool followUpTakesPress = false;
    bool assistantRecords = false;
    Calls calls;
};

class HotkeyWindowsSeam : public HotkeyServiceTest {
protected:
    HotkeyWindowsSeam()
    {
        makeService();
        configure();
        // The dictation widget too comes from the installed windows.
        hotkeyService->transcriptionControllerOverride = nullptr;
        windows->controller = dictation;
        Installed<HotkeyWindows>::install(windows);
    }

    std::shared_ptr<RecordingHotkeyWindows> windows = std::make_shared<RecordingHotkeyWindows>();
};

TEST_F(HotkeyWindowsSeam, EachActionCallsTheInstalledWindows)
{
    run(hotkeyService->handleTranscriptionHotkey());
    EXPECT_EQ(dictation->calls, Calls{"start"});

    windows->capturing = true;
    run(hotkeyService->handleAgentTaskHotkey());
    windows->capturing = false;
    windows->followUpTakesPress = true;
    run(hotkeyService->handleAgentTaskHotkey());
    run(hotkeyService->handleAssistantSessionHotkey());
    run(hotkeyService->handleHomeBoardHotkey());
    EXPECT_EQ(windows->calls, (Calls{"finish capture", "complete follow-up", "toggle assistant", "toggle board"}));
    EXPECT_TRUE(requestsTo("/api/v1/voice-listener/wake-word-callback").empty());

    windows->calls.clear();
    windows->assistantRecords = true;
    windows->capturing = true;
    postRecordingState(true, "assistantSession");
    ASSERT_TRUE(hotKeys().press(escape));
    env.runUntilIdle();
    EXPECT_EQ(windows->calls, (Calls{"cancel assistant", "cancel capture"}));
}

TEST_F(HotkeyWindowsSeam, WithNothingInstalledAPressFindsNoWindow)
{
    Installed<HotkeyWindows>::install(nullptr);
    run(hotkeyService->handleTranscriptionHotkey());
    run(hotkeyService->handleAssistantSessionHotkey());
    run(hotkeyService->handleHomeBoardHotkey());
    EXPECT_TRUE(dictation->calls.empty());
    EXPECT_EQ(printedCount("❌ Failed to get AppDelegate or StatusBarManager"), 1u);
    EXPECT_TRUE(windows->calls.empty());
    // Nothing records without a status item, so Escape stays the system's.
    postRecordingState(true, "assistantSession");
    EXPECT_FALSE(hotKeys().isRegistered(escape));
}

} // namespace
} // namespace nuvlo::testing
