#include "Services/EventSocket/WebSocketService_AgentTask.h"

#include <algorithm>
#include <functional>
#include <set>

#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"
#include "Services/EventSocket/EventSocketWindows.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/Installed.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

using Kind = WebSocketEvent::Kind;

std::string stringOr(const boost::json::object& json, std::string_view key, std::string_view fallback)
{
    if (const auto* value = json.if_contains(key); value && value->is_string())
        return std::string(value->get_string());
    return std::string(fallback);
}

std::string resultKey(const boost::json::object& json)
{
    return std::to_string(std::hash<std::string>{}(json::write(json)));
}

} // namespace

WebSocketService_AgentTask::WebSocketService_AgentTask(WebSocketService& parent)
    : parent_(parent)
    , captureEligibility_(CaptureEligibilityMonitor::activityCaptureSettingsOf(parent.client()))
{
}

void WebSocketService_AgentTask::publish(Kind kind, boost::json::object message)
{
    parent_.eventSubject.send(WebSocketEvent::withMessage(kind, std::move(message)));
}

void WebSocketService_AgentTask::handleWebSocketMessage(const boost::json::object& message)
{
    using Handler = void (WebSocketService_AgentTask::*)(const boost::json::object&);
    static const std::map<std::string_view, Handler> normalising = {
        {"workflow_plan_ready", &WebSocketService_AgentTask::handleWorkflowPlanReady},
        {"step_progress_update", &WebSocketService_AgentTask::handleStepProgressUpdate},
        {"dynamic_step_added", &WebSocketService_AgentTask::handleDynamicStepAdded},
        {"dynamic_step_updated", &WebSocketService_AgentTask::handleDynamicStepUpdated},
        {"agent_progress_update", &WebSocketService_AgentTask::handleAgentProgressUpdate},
        {"execution_approval_request", &WebSocketService_AgentTask::handleExecutionApprovalRequest},
        {"capture_request", &WebSocketService_AgentTask::handleCaptureRequest},
    };
    static const std::map<std::string_view, Kind> whole = {
        {"collaborative_checkpoint_request", Kind::collaborativeCheckpointRequest},
        {"checkpoint_waiting", Kind::checkpointWaiting},
        {"checkpoint_resumed", Kind::checkpointResumed},
        {"session_context_info", Kind::sessionContextInfo},
    };
    const auto* eventType = message.if_contains("event_type");
    if (!eventType || !eventType->is_string())
        return;
    const std::string_view type = eventType->get_string();
    if (auto found = normalising.find(type); found != normalising.end())
        (this->*found->second)(message);
    else if (auto kind = whole.find(type); kind != whole.end())
        publish(kind->second, message);
}

void WebSocketService_AgentTask::handleAgentTaskResult(const boost::json::object& json)
{
    auto key = resultKey(json);
    if (processedAgentTaskHashes_.count(key))
        return;
    processedAgentTaskHashes_.insert(std::move(key));
    if (processedAgentTaskHashes_.size() > maxProcessedAgentTasks) {
        // The set keeps no arrival order: which half survives is not defined.
        std::vector<std::string> keys(processedAgentTaskHashes_.begin(), processedAgentTaskHashes_.end());
        processedAgentTaskHashes_ = std::unordered_set<std::string>(keys.end() - std::ptrdiff_t(maxProcessedAgentTasks / 2), keys.end());
    }
    publish(Kind::agentTaskResult, json);
}

void WebSocketService_AgentTask::handleAgentTaskStreaming(const boost::json::object& json)
{
    publish(Kind::agentTaskProgress, {{"operation", stringOr(json, "operation", "unknown")},
                                      {"token", stringOr(json, "token", "")},
                                      {"partial_result", stringOr(json, "partial_result", "")},
                                      {"stage", stringOr(json, "stage", "generating")},
                                      {"streaming", true}});
}

void WebSocketService_AgentTask::handleAgentTaskStreamingComplete(const boost::json::object& json)
{
    const auto finalResult = stringOr(json, "final_result", "");
    publish(Kind::agentTaskResult, {{"operation", stringOr(json, "operation", "unknown")},
                                    {"success", true},
                                    {"result", finalResult},
                                    {"message", finalResult},
                                    {"streaming_complete", true}});
}

void WebSocketService_AgentTask::handleWorkflowPlanReady(const boost::json::object& json)
{
    publish(Kind::workflowPlanReady, {{"agent_task_id", stringOr(json, "agent_task_id", "")},
                                      {"todo_count", json::integerMember<std::int64_t>(json, "todo_count").value_or(0)},
                                      {"event_type", "workflow_plan_ready"}});
}

void WebSocketService_AgentTask::handleStepProgressUpdate(const boost::json::object& json)
{
    publish(Kind::stepProgressUpdate, {{"todo_id", stringOr(json, "todo_id", "")},
                                       {"step_id", stringOr(json, "step_id", "")},
                                       {"status", stringOr(json, "status", "")},
                                       {"result_summary", stringOr(json, "result_summary", "")}});
}

void WebSocketService_AgentTask::handleDynamicStepAdded(const boost::json::object& json)
{
    DevLogger::shared().info("📤 Dispatching dynamicStepAdded to ViewModel", WebSocketService::logContext);
    publish(Kind::dynamicStepAdded, {{"todo_id", stringOr(json, "todo_id", "")},
                                     {"step_id", stringOr(json, "step_id", "")},
                                     {"description", stringOr(json, "description", "")},
                                     {"status", stringOr(json, "status", "in_progress")},
                                     {"execution_method", stringOr(json, "execution_method", "dynamic_agent")}});
}

void WebSocketService_AgentTask::handleDynamicStepUpdated(const boost::json::object& json)
{
    DevLogger::shared().info("📤 Dispatching dynamicStepUpdated to ViewModel", WebSocketService::logContext);
    publish(Kind::dynamicStepUpdated, {{"todo_id", stringOr(json, "todo_id", "")},
                                       {"description", stringOr(json, "description", "")},
                                       {"status", stringOr(json, "status", "completed")},
                                       {"completion_message", stringOr(json, "completion_message", "")},
                                       {"execution_method", stringOr(json, "execution_method", "dynamic_agent")}});
}

void WebSocketService_AgentTask::handleAgentProgressUpdate(const boost::json::object& json)
{
    publish(Kind::agentProgressUpdate, {{"message", stringOr(json, "message", "")},
                                        {"details", stringOr(json, "details", "")},
                                        {"execution_method", stringOr(json, "execution_method", "dynamic_agent")}});
}

void WebSocketService_AgentTask::handleExecutionApprovalRequest(const boost::json::object& json)
{
    const auto* approval = json.if_contains("approval_id");
    const auto* command = json.if_contains("command");
    if (approval && approval->is_string() && command && command->is_string())
        publish(Kind::executionApprovalRequest, json);
}

void WebSocketService_AgentTask::handleAgentTaskStarted(const boost::json::object&)
{
    const auto started = [this] { parent_.eventSubject.send(WebSocketEvent::bare(Kind::agentTaskStarted)); };
    const auto windows = Installed<EventSocketWindows>::get();
    if (windows->consumeCapturePanelAcknowledgement()) {
        AgentTaskCaptureLatencyTrace::shared().mark(AgentTaskCaptureLatencyTrace::Mark::backendEventReceived);
        started();
        return;
    }
    if (windows->finishActiveCapture() || windows->completeFollowUpCapture()) {
        started();
        return;
    }
    std::set<std::string> owners;
    for (const auto& [instance, owner] : AudioCaptureService::activeRecordingOwnersByInstance())
        owners.insert(owner);
    if (!owners.empty()) {
        std::string names;
        for (const auto& owner : owners)
            names += (names.empty() ? "" : ", ") + owner;
        DevLogger::shared().info("[AGENT_TASK wake] Voice capture blocked by active microphone owner(s): " + names,
                                 WebSocketService::logContext);
        return;
    }
    if (!windows->startFocusedFollowUp())
        windows->openCapturePanel();
    started();
}

} // namespace nuvlo
