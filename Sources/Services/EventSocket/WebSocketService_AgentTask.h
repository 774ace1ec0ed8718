// The agent-task side of the event socket: progress, streamed output, results without
// duplicates, plans, steps, checkpoints and approval requests become events; the backend's
// notice of a voice capture start finishes or opens the local capture; capture requests are
// answered with a screenshot.
#pragma once

#include <string>
#include <unordered_set>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Services/Capture/BrowserWindowCaptureTarget.h"
#include "Services/Capture/CaptureEligibilityMonitor.h"
#include "Services/Capture/WindowCaptureService.h"
#include "Services/EventSocket/WebSocketEvent.h"

namespace nuvlo {

class WebSocketService;

class WebSocketService_AgentTask {
public:
    static constexpr std::size_t maxProcessedAgentTasks = 50;
    static constexpr std::string_view captureResponsePath = "/capture/capture-response";

    explicit WebSocketService_AgentTask(WebSocketService& parent);

    // Routes the plan, step, checkpoint, approval and capture-request types by "event_type".
    void handleWebSocketMessage(const boost::json::object& message);

    void handleAgentTaskStarted(const boost::json::object& json);
    void handleAgentTaskResult(const boost::json::object& json);
    void handleAgentTaskStreaming(const boost::json::object& json);
    void handleAgentTaskStreamingComplete(const boost::json::object& json);
    void handleWorkflowPlanReady(const boost::json::object& json);
    void handleStepProgressUpdate(const boost::json::object& json);
    void handleDynamicStepAdded(const boost::json::object& json);
    void handleDynamicStepUpdated(const boost::json::object& json);
    void handleAgentProgressUpdate(const boost::json::object& json);
    void handleExecutionApprovalRequest(const boost::json::object& json);

    // Returns at once; the capture and its answer follow in a main-thread task.
    void handleCaptureRequest(const boost::json::object& message);
    // Posts the answer to the capture-response endpoint; never reports failure.
    boost::asio::awaitable<void> sendCaptureResponse(boost::json::object response);

    const std::unordered_set<std::string>& processedAgentTaskHashes() const { return processedAgentTaskHashes_; }
    // Whether an automatic capture may run; its defaults come from the service's client.
    CaptureEligibilityMonitor& captureEligibility() { return captureEligibility_; }

    // The answers to a capture request, by outcome.
    static boost::json::object refusedCaptureResponse(const std::string& requestId, const std::string& reason);
    static boost::json::object captureResponse(const std::string& requestId, const WindowCaptureService::CaptureResult& result);

private:
    static boost::asio::awaitable<void> captureAndAnswer(std::weak_ptr<WebSocketService> weak, std::string requestId,
                                                         std::optional<BrowserWindowCaptureTarget> windowTarget,
                                                         std::vector<std::string> excludedBundleIDs);
    void publish(WebSocketEvent::Kind kind, boost::json::object message);

    WebSocketService& parent_;
    std::unordered_set<std::string> processedAgentTaskHashes_;
    CaptureEligibilityMonitor captureEligibility_;
};

} // namespace nuvlo
