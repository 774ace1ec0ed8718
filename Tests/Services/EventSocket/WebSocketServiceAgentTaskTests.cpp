#include <gtest/gtest.h>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/EventSocket/WebSocketService_AgentTask.h"
#include "Support/EventSocketTest.h"
#include "Support/OutsideNumbers.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Kind = WebSocketEvent::Kind;

boost::json::object object(std::string_view text) { return json::parse(text).as_object(); }

class WebSocketServiceAgentTask : public EventSocketTest {
protected:
    WebSocketServiceAgentTask()
    {
        delegate->statusBarManager = std::make_shared<StatusBarManager>();
        platform->application->setDelegate(delegate);
    }

    ~WebSocketServiceAgentTask() override
    {
        AudioCaptureService::activeRecordingOwnersByInstance().clear();
        AgentTaskFollowUpCaptureLease::shared().completeAction = {};
        AgentTaskFollowUpFocusRegistry::shared() = {};
    }

    WebSocketService_AgentTask& channel() { return service().agentTask(); }

    std::size_t started() const
    {
        return std::size_t(std::count(events.begin(), events.end(), WebSocketEvent::bare(Kind::agentTaskStarted)));
    }

    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

TEST_F(WebSocketServiceAgentTask, ARepeatedResultIsPublishedOnceAndTheKeysAreTrimmedToHalf)
{
    const auto result = object(R"({"event_type":"agent_task_result","agent_task_id":"t1","result":"done"})");
    channel().handleAgentTaskResult(result);
    channel().handleAgentTaskResult(result);
    EXPECT_EQ(events, (std::vector<WebSocketEvent>{WebSocketEvent::withMessage(Kind::agentTaskResult, result)}));

    for (int i = 0; i < 50; ++i)
        channel().handleAgentTaskResult({{"event_type", "agent_task_result"}, {"n", i}});
    EXPECT_EQ(events.size(), 51u);
    EXPECT_EQ(channel().processedAgentTaskHashes().size(), 25u);
}

TEST_F(WebSocketServiceAgentTask, StreamingCompletionsAreAlwaysPublishedAndNeverRemembered)
{
    connect();
    events.clear();
    const std::string frame = R"({"event_type":"agent_task_streaming_complete","operation":"draft","final_result":"text"})";
    receive(frame);
    receive(frame);
    const auto expected = WebSocketEvent::withMessage(
        Kind::agentTaskResult,
        object(R"({"operation":"draft","success":true,"result":"text","message":"text","streaming_complete":true})"));
    EXPECT_EQ(events, (std::vector<WebSocketEvent>{expected, expected}));
    EXPECT_TRUE(channel().processedAgentTaskHashes().empty());
}

TEST_F(WebSocketServiceAgentTask, NormalisedObjectsTakeTheirDefaultsForMissingOrMistypedKeys)
{
    struct Case {
        std::string message;
        Kind kind;
        std::string published;
    };
    const std::vector<Case> cases = {
        {R"({"event_type":"agent_task_streaming"})", Kind::agentTaskProgress,
         R"({"operation":"unknown","token":"","partial_result":"","stage":"generating","streaming":true})"},
        {R"({"event_type":"agent_task_streaming","operation":"w","token":"t","partial_result":"p","stage":1})",
         Kind::agentTaskProgress, R"({"operation":"w","token":"t","partial_result":"p","stage":"generating","streaming":true})"},
        {R"({"event_type":"workflow_plan_ready","agent_task_id":"a","todo_count":"3"})", Kind::workflowPlanReady,
         R"({"agent_task_id":"a","todo_count":0,"event_type":"workflow_plan_ready"})"},
        {R"({"event_type":"workflow_plan_ready","todo_count":4.0})", Kind::workflowPlanReady,
         R"({"agent_task_id":"","todo_count":4,"event_type":"workflow_plan_ready"})"},
        {R"({"event_type":"workflow_plan_ready","todo_count":4.5})", Kind::workflowPlanReady,
         R"({"agent_task_id":"","todo_count":0,"event_type":"workflow_plan_ready"})"},
        {R"({"event_type":"step_progress_update","todo_id":"1","status":"running"})", Kind::stepProgressUpdate,
         R"({"todo_id":"1","step_id":"","status":"running","result_summary":""})"},
        {R"({"event_type":"dynamic_step_added","step_id":"s"})", Kind::dynamicStepAdded,
         R"({"todo_id":"","step_id":"s","description":"","status":"in_progress","execution_method":"dynamic_agent"})"},
        {R"({"event_type":"dynamic_step_updated","step_id":"s","todo_id":"1"})", Kind::dynamicStepUpdated,
         R"({"todo_id":"1","description":"","status":"completed","completion_message":"","execution_method":"dynamic_agent"})"},
        {R"({"event_type":"agent_progress_update","message":"m"})", Kind::agentProgressUpdate,
         R"({"message":"m","details":"","execution_method":"dynamic_agent"})"},
    };
    for (const auto& [message, kind, published] : cases) {
        SCOPED_TRACE(message);
        events.clear();
        service().route(object(message));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, kind);
        EXPECT_EQ(*events[0].message(), object(published));
    }
}

// A count that is no whole number within the 64-bit range takes the default, never a converted value.
TEST_F(WebSocketServiceAgentTask, ATodoCountOutsideTheIntegerRangeTakesTheDefault)
{
    for (const auto& number : outsideNumbers()) {
        SCOPED_TRACE(number.text);
        events.clear();
        service().route(object(std::string(R"({"event_type":"workflow_plan_ready","todo_count":)") + number.text + "}"));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].message()->at("todo_count"), boost::json::value(number.signed64.value_or(0)));
    }
}

TEST_F(WebSocketServiceAgentTask, AnApprovalRequestNeedsItsIdAndCommand)
{
    const auto complete = object(R"({"event_type":"execution_approval_request","approval_id":"a","command":"rm x"})");
    service().route(object(R"({"event_type":"execution_approval_request","approval_id":"a"})"));
    service().route(object(R"({"event_type":"execution_approval_request","approval_id":"a","command":3})"));
    service().route(complete);
    EXPECT_EQ(events, (std::vector<WebSocketEvent>{WebSocketEvent::withMessage(Kind::executionApprovalRequest, complete)}));
}

TEST_F(WebSocketServiceAgentTask, ACaptureStartSettlesAnAwaitedAcknowledgement)
{
    delegate->statusBarManager->windowCoordinator.showAgentTaskCaptureWidget("task-1", true);
    const auto panel = delegate->statusBarManager->windowCoordinator.captureController();
    env.clock().advanceTimeOnly(5s);
    channel().handleAgentTaskStarted({});
    EXPECT_EQ(started(), 1u);
    EXPECT_FALSE(panel->acknowledgementDeadline);
    EXPECT_EQ(panel->viewModel->stopCount(), 0);
}

TEST_F(WebSocketServiceAgentTask, ACaptureStartFinishesARunningCaptureOnce)
{
    delegate->statusBarManager->windowCoordinator.showAgentTaskCaptureWidget(std::nullopt, false);
    auto model = delegate->statusBarManager->windowCoordinator.captureController()->viewModel;
    model->isCapturing.set(true);
    int completions = 0;
    model->onCaptureComplete = [&] { ++completions; };
    channel().handleAgentTaskStarted({});
    EXPECT_TRUE(model->hasCompleted);
    EXPECT_EQ(model->lastStopProcessedAudio(), true);
    EXPECT_EQ(model->statusMessage.get(), "Processing task...");
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(started(), 1u);

    // Already completed but still capturing: published again, not stopped again.
    model->isCapturing.set(true);
    channel().handleAgentTaskStarted({});
    EXPECT_EQ(model->stopCount(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(started(), 2u);
}

TEST_F(WebSocketServiceAgentTask, ACaptureStartCompletesAPendingFollowUp)
{
    int completed = 0;
    AgentTaskFollowUpCaptureLease::shared().completeAction = [&] { ++completed; };
    AudioCaptureService::activeRecordingOwnersByInstance()["a"] = "dictation";
    channel().handleAgentTaskStarted({});
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(started(), 1u);
    EXPECT_FALSE(delegate->statusBarManager->windowCoordinator.captureController());
}

TEST_F(WebSocketServiceAgentTask, ACaptureStartWhileAnotherFeatureHoldsTheMicrophoneOnlyLogs)
{
    auto& owners = AudioCaptureService::activeRecordingOwnersByInstance();
    owners = {{"1", "meeting"}, {"2", "dictation"}, {"3", "meeting"}};
    channel().handleAgentTaskStarted({});
    EXPECT_EQ(started(), 0u);
    EXPECT_FALSE(delegate->statusBarManager->windowCoordinator.captureController());
    const auto log = socketLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "[INFO] [AGENT_TASK wake] Voice capture blocked by active microphone owner(s): dictation, meeting");
}

TEST_F(WebSocketServiceAgentTask, ACaptureStartOtherwiseStartsTheFocusedFollowUpOrOpensThePanel)
{
    std::vector<std::string> followUps;
    auto& registry = AgentTaskFollowUpFocusRegistry::shared();
    registry.registerOwner("window", [&](const std::string& id) { followUps.push_back(id); });
    registry.updateStatus("window", "root-1", true, false);
    registry.claimFocus("window");
    channel().handleAgentTaskStarted({});
    EXPECT_EQ(followUps, std::vector<std::string>{"root-1"});
    EXPECT_FALSE(delegate->statusBarManager->windowCoordinator.captureController());

    registry.updateStatus("window", "root-1", false, false);
    channel().handleAgentTaskStarted({});
    const auto panel = delegate->statusBarManager->windowCoordinator.captureController();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isShowing());
    EXPECT_EQ(panel->agentTaskId(), std::nullopt);
    EXPECT_FALSE(panel->acknowledgementDeadline);
    EXPECT_EQ(started(), 2u);
}

TEST_F(WebSocketServiceAgentTask, APanelTellsTheBackendOnceThatItClosedUnlessTheBackendRefusedIt)
{
    delegate->webSocketService = service().shared_from_this();
    connect();
    auto& coordinator = delegate->statusBarManager->windowCoordinator;
    const auto closedNotices = [&] {
        flushOutgoing();
        std::vector<boost::json::object> notices;
        for (const auto& frame : framesReceived())
            if (auto message = json::parse(frame).as_object(); message.at("type") == "agent_task_widget_closed")
                notices.push_back(message);
        return notices;
    };

    coordinator.showAgentTaskCaptureWidget(std::nullopt, false);
    const auto first = coordinator.captureController();
    first->cancelActiveCapture();
    first->hideWithoutCanceling();
    auto notices = closedNotices();
    ASSERT_EQ(notices.size(), 1u);
    // A panel opened without a task id names the fresh one it made for its task.
    ASSERT_TRUE(first->viewModel && first->viewModel->preGeneratedAgentTaskId);
    EXPECT_EQ(notices[0].at("agent_task_id").as_string(), *first->viewModel->preGeneratedAgentTaskId);
    EXPECT_EQ(notices[0].at("is_awaiting_user_input"), false);
    EXPECT_TRUE(notices[0].at("timestamp").is_number());
    EXPECT_FALSE(AgentTaskCaptureInputWindowController::activeController().lock());

    coordinator.showAgentTaskCaptureWidget("task-7", true);
    env.fastForwardBy(4900ms);
    coordinator.captureController()->dismissAfterBackendRejection(env.clock().now());
    EXPECT_FALSE(coordinator.captureController()->isShowing());
    coordinator.showAgentTaskCaptureWidget("task-8", false);
    coordinator.captureController()->hideWithoutCanceling();
    notices = closedNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].at("agent_task_id"), "task-8");
}

TEST_F(WebSocketServiceAgentTask, TheClosedNoticeLeavesOutAnEmptyTaskId)
{
    EXPECT_EQ(AgentTaskCaptureInputWindowController::widgetClosedNotice("", 1.5),
              R"({"type":"agent_task_widget_closed","is_awaiting_user_input":false,"timestamp":1.5})");
    EXPECT_EQ(AgentTaskCaptureInputWindowController::widgetClosedNotice("t", 2),
              R"({"type":"agent_task_widget_closed","agent_task_id":"t","is_awaiting_user_input":false,"timestamp":2})");
}

} // namespace
} // namespace nuvlo::testing
