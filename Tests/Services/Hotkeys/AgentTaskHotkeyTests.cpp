#include <gtest/gtest.h>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/Hotkeys/HotkeyServiceTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view wakeWord = "/api/v1/voice-listener/wake-word-callback";

class AgentTaskHotkey : public HotkeyServiceTest {
protected:
    AgentTaskHotkey() { makeService(); }

    std::shared_ptr<AgentTaskCaptureInputWindowController> panel()
    {
        return delegate->statusBarManager->windowCoordinator.captureController();
    }
    void scriptAnswer(std::string body, runtime::Duration after = {})
    {
        backend->script("POST", std::string(wakeWord), {ScriptedAnswer::json(200, std::move(body)).after(after)});
    }
};

TEST_F(AgentTaskHotkey, ABusyMicrophoneOnlyLogsItsOwners)
{
    AudioCaptureService::activeRecordingOwnersByInstance() = {{"b", "transcription"}, {"a", "transcription"}};
    const auto before = allLog().size();
    run(hotkeyService->handleAgentTaskHotkey());
    const auto log = allLog();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back(), (DevLogEntry{DevLogLevel::info,
                                       "[INFO] [AGENT_TASK] Voice capture blocked by active microphone owner(s): transcription",
                                       "HotkeyService"}));
    EXPECT_FALSE(panel());
    EXPECT_TRUE(requestsTo(std::string(wakeWord)).empty());
}

TEST_F(AgentTaskHotkey, ARefusalWithinTheWaitWithdrawsThePanelALaterOneLeavesIt)
{
    scriptAnswer(R"({"accepted":false})", 4s);
    run(hotkeyService->handleAgentTaskHotkey());
    const auto requests = requestsTo(std::string(wakeWord));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, R"({"wake_phrase":"hotkey_initiated","hotkey_mode":true})");
    ASSERT_TRUE(panel());
    EXPECT_FALSE(panel()->isShowing());
    EXPECT_TRUE(panel()->backendToldWidgetClosed());
    EXPECT_EQ(panel()->viewModel->statusMessage.get(), "Canceled");
    EXPECT_EQ(panel()->viewModel->lastStopProcessedAudio(), false);

    scriptAnswer(R"({"accepted":false})", 6s);
    env.fastForwardBy(1s);
    run(hotkeyService->handleAgentTaskHotkey());
    EXPECT_TRUE(panel()->isShowing());
    EXPECT_TRUE(panel()->viewModel->isCapturing.get());
    EXPECT_FALSE(panel()->viewModel->hasCompleted);
}

TEST_F(AgentTaskHotkey, APressFinishesTheRunningCaptureOnceAndReleasesFollowPushToTalk)
{
    scriptAnswer("{}");
    run(hotkeyService->handleAgentTaskHotkey());
    auto model = panel()->viewModel;
    ASSERT_TRUE(model->isCapturing.get());

    scriptGeneralPushToTalk(true, 750);
    run(hotkeyService->handleAgentTaskKeyRelease(0.5));
    EXPECT_TRUE(model->isCapturing.get());
    run(hotkeyService->handleAgentTaskKeyRelease(0.75));
    EXPECT_FALSE(model->isCapturing.get());
    EXPECT_TRUE(model->hasCompleted);
    EXPECT_EQ(model->statusMessage.get(), "Processing task...");
    EXPECT_EQ(model->lastStopProcessedAudio(), true);
    EXPECT_EQ(model->stopCount(), 1);

    // A capture finished once is never finished again.
    model->isCapturing.set(true);
    run(hotkeyService->handleAgentTaskHotkey());
    EXPECT_EQ(model->stopCount(), 1);
}

TEST_F(AgentTaskHotkey, AHeldFollowUpIsCompletedInsteadOfANewTask)
{
    int completed = 0;
    AgentTaskFollowUpCaptureLease::shared().completeAction = [&completed] { ++completed; };
    run(hotkeyService->handleAgentTaskHotkey());
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(panel());
    EXPECT_TRUE(hotkeyService->hotkeyPressTimestamps.count("agentTask"));
}

TEST(AgentTaskWakeWordAnswer, OnlyABooleanAcceptedFalseRefuses)
{
    const std::vector<std::pair<std::string, bool>> cases{
        {R"({"accepted":false})", false}, {R"({"accepted":true})", true}, {R"({"accepted":"no"})", true},
        {"{}", true}, {"plain text", true}, {"[false]", true}, {"", true}};
    for (const auto& [answer, accepted] : cases)
        EXPECT_EQ(HotkeyService::backendAcceptedWakeWord(answer), accepted) << answer;
}

} // namespace
} // namespace nuvlo::testing
