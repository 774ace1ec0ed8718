#include <gtest/gtest.h>

#include "App/ModelDownload/GlobalModelDownloadMonitor.h"
#include "Platform/NotificationCenter.h"
#include "Support/EventSocketTest.h"

namespace nuvlo::testing {
namespace {

using Kind = WebSocketEvent::Kind;

class WebSocketServiceDispatch : public EventSocketTest {
protected:
    WebSocketServiceDispatch()
    {
        for (const auto* name :
             {"NuvloScheduledAgentTaskWSEvent", "NuvloAmbientSuggestionWSEvent", "NuvloMeetingDetectedWSEvent"})
            observers.push_back(platform->notifications->addObserver(
                name, [this](const platform::Notification& notification) { notifications.push_back(notification); }));
        connect();
        events.clear();
    }

    std::vector<runtime::Subscription> observers;
    std::vector<platform::Notification> notifications;
};

TEST_F(WebSocketServiceDispatch, TheEventTypeRoutesAloneEvenWhenTheMessageAlsoHasAType)
{
    const boost::json::object message{
        {"event_type", "conversation_token"}, {"type", "widget_state_query"}, {"request_id", "r"}};
    receive(message);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], WebSocketEvent::withMessage(Kind::conversationEvent, message));
    // The widget-state question would have been answered on the socket.
    EXPECT_TRUE(framesReceived().empty());
}

TEST_F(WebSocketServiceDispatch, BackendNoticesArePostedAsNotificationsWithTheWholeMessage)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"scheduled_agent_task_run_started", "NuvloScheduledAgentTaskWSEvent"},
        {"scheduled_agent_task_run_completed", "NuvloScheduledAgentTaskWSEvent"},
        {"scheduled_agent_task_missed", "NuvloScheduledAgentTaskWSEvent"},
        {"ambient_suggestion_created", "NuvloAmbientSuggestionWSEvent"},
        {"ambient_suggestion_updated", "NuvloAmbientSuggestionWSEvent"},
        {"ambient_suggestion_status_changed", "NuvloAmbientSuggestionWSEvent"},
        {"meeting_detected", "NuvloMeetingDetectedWSEvent"},
        {"meeting_ended", "NuvloMeetingDetectedWSEvent"},
        {"meeting_ending", "NuvloMeetingDetectedWSEvent"},
        {"meeting_end_canceled", "NuvloMeetingDetectedWSEvent"},
        {"meeting_prompt_expired", "NuvloMeetingDetectedWSEvent"},
    };
    for (const auto& [eventType, name] : cases) {
        SCOPED_TRACE(eventType);
        notifications.clear();
        const boost::json::object message{{"event_type", eventType}, {"id", 7}};
        receive(message);
        ASSERT_EQ(notifications.size(), 1u);
        EXPECT_EQ(notifications[0].name, name);
        EXPECT_EQ(notifications[0].userInfo, message);
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(WebSocketServiceDispatch, DroppedTypesLeaveNoTrace)
{
    const auto printedBefore = printedLines().size();
    const auto loggedBefore = socketLog().size();
    for (const auto* eventType :
         {"agent_task_step_detail", "conversation_agent_status", "meeting_companion_event", "meeting_companion_status",
          "meeting_companion_chat_delta", "meeting_companion_proposal"})
        receive(boost::json::object{{"event_type", eventType}, {"status", "ok"}});
    backend->sendToSockets({true, "\x01\x02", {}});
    receive(R"({"event_type":"meeting_ended"})");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(notifications.size(), 1u);
    EXPECT_EQ(printedLines().size(), printedBefore);
    EXPECT_EQ(socketLog().size(), loggedBefore);
}

TEST_F(WebSocketServiceDispatch, FramesThatAreNoJSONObjectAreLoggedRedactedAndDropped)
{
    receive("[1,2]");
    receive(R"({"access_token": "secret-value-123", "broken")");
    receive(R"("a string")");
    const auto log = socketLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].level, DevLogLevel::error);
    EXPECT_EQ(log[0].text, "[ERROR] [WebSocket] ERROR: Failed to parse WebSocket message as JSON: [1,2]");
    EXPECT_EQ(log[1].text.find("secret-value-123"), std::string::npos) << log[1].text;
    EXPECT_NE(log[1].text.find("Failed to parse WebSocket message as JSON: "), std::string::npos);
    EXPECT_EQ(log[2].text, R"([ERROR] [WebSocket] ERROR: Failed to parse WebSocket message as JSON: "a string")");
    EXPECT_TRUE(events.empty());
}

// Its number no double holds, so no log line or answer could write it back.
TEST_F(WebSocketServiceDispatch, AMessageWithANumberBeyondTheDoubleRangeIsRefusedAndTheNextIsRead)
{
    receive(R"({"m":61101222e011112})");
    receive(R"({"event_type":"agent_task_progress","n":-1e400})");
    const auto log = socketLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, R"([ERROR] [WebSocket] ERROR: Failed to parse WebSocket message as JSON: {"m":61101222e011112})");
    EXPECT_EQ(log[1].text,
              R"([ERROR] [WebSocket] ERROR: Failed to parse WebSocket message as JSON: {"event_type":"agent_task_progress","n":-1e400})");
    EXPECT_TRUE(events.empty());
}

TEST_F(WebSocketServiceDispatch, AHandlersFailureIsLoggedAndTheLoopReadsOn)
{
    auto failing = service().eventSubject.subscribe([](const WebSocketEvent& event) {
        if (const auto* message = event.message(); message && message->contains("fails"))
            throw std::runtime_error("subscriber broke");
    });
    receive(R"({"event_type":"agent_task_progress","fails":true})");
    receive(R"({"event_type":"agent_task_progress","after":true})");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[1].message()->contains("after"));
    const auto log = socketLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, DevLogLevel::error);
    EXPECT_EQ(log[0].text, "[ERROR] [WebSocket] ERROR: Failed to handle WebSocket message: subscriber broke");
    EXPECT_TRUE(service().isConnected.get());
}

TEST_F(WebSocketServiceDispatch, WhatNoRouteTakesIsLoggedRedactedAndItsStatusPrinted)
{
    receive(R"({"event_type":"unheard_of","type":"widget_state_query","status":"done","message":"stored",)"
            R"("api_key":"sk-live-abcdef","keys":{"openai":"sk-other"}})");
    receive(R"({"type":"unheard_of","status":"queued"})");
    receive(R"({})");
    const auto log = socketLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].level, DevLogLevel::info);
    EXPECT_TRUE(log[0].text.starts_with("[INFO] 📥 WEBSOCKET MESSAGE RECEIVED: {")) << log[0].text;
    EXPECT_EQ(log[0].text.find("sk-live-abcdef"), std::string::npos) << log[0].text;
    EXPECT_EQ(log[0].text.find("sk-other"), std::string::npos) << log[0].text;
    EXPECT_EQ(printedCount("📊 Action response: done - stored"), 1u);
    EXPECT_EQ(printedCount("📊 Action response: queued"), 1u);
    EXPECT_TRUE(framesReceived().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(WebSocketServiceDispatch, AgentTaskNoticesArePublishedWithTheWholeMessage)
{
    const std::vector<std::pair<std::string, Kind>> cases = {
        {"agent_task_progress", Kind::agentTaskProgress},
        {"agent_task_word_detected", Kind::agentTaskWordDetected},
        {"agent_task_silence_progress", Kind::agentTaskSilenceProgress},
        {"agent_task_capture_complete", Kind::agentTaskCaptureComplete},
        {"collaborative_checkpoint_request", Kind::collaborativeCheckpointRequest},
        {"checkpoint_waiting", Kind::checkpointWaiting},
        {"checkpoint_resumed", Kind::checkpointResumed},
        {"session_context_info", Kind::sessionContextInfo},
    };
    for (const auto& [eventType, kind] : cases) {
        SCOPED_TRACE(eventType);
        events.clear();
        const boost::json::object message{{"event_type", eventType}, {"data", {{"words", {"go"}}}}};
        receive(message);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], WebSocketEvent::withMessage(kind, message));
    }
}

TEST_F(WebSocketServiceDispatch, ModelDownloadActivityWakesTheDownloadMonitor)
{
    auto& monitor = GlobalModelDownloadMonitor::shared();
    monitor.wakeRequested = false;
    int cancelledSleeps = 0;
    monitor.sleepTask = [&] { ++cancelledSleeps; };
    receive(R"({"event_type":"model_download_activity"})");
    EXPECT_TRUE(monitor.wakeRequested);
    EXPECT_EQ(cancelledSleeps, 1);
    EXPECT_FALSE(monitor.sleepTask);
    monitor.wakeRequested = false;
}

} // namespace
} // namespace nuvlo::testing
