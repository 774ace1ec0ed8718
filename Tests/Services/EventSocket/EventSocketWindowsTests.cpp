// The event socket reaches the application's windows only through what is installed: fakes show
// each question and action, and with nothing installed the socket answers as with no window.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Services/EventSocket/EventSocketWindows.h"
#include "Services/EventSocket/NativeCommandWindows.h"
#include "Services/EventSocket/WebSocketService_AgentTask.h"
#include "Support/EventSocketTest.h"
#include "Support/Installed.h"

namespace nuvlo::testing {
namespace {

using Calls = std::vector<std::string>;

class RecordingSocketWindows final : public EventSocketWindows {
public:
    bool windowRecords() const override { return records; }
    std::optional<AgentTaskFocusedRow> visibleFocusedRow() const override { return row; }
    bool consumeCapturePanelAcknowledgement() override { return record("acknowledgement"); }
    bool finishActiveCapture() override { return record("finish capture"); }
    bool completeFollowUpCapture() override { return record("complete follow-up"); }
    bool startFocusedFollowUp() override { return record("focused follow-up"); }
    void openCapturePanel() override { record("open capture panel"); }
    boost::asio::awaitable<void> refreshActivityCapture() override
    {
        record("refresh activity capture");
        co_return;
    }
    void modelDownloadActivity() override { record("model download activity"); }

    bool records = false;
    std::optional<AgentTaskFocusedRow> row;
    Calls calls;

private:
    bool record(std::string call)
    {
        calls.push_back(std::move(call));
        return false;
    }
};

class RecordingNativeCommandWindows final : public NativeCommandWindows {
public:
    void openSettings(std::optional<std::string> tab) override { calls.push_back("settings " + tab.value_or("-")); }
    void showTask(std::string taskId) override { calls.push_back("task " + taskId); }

    Calls calls;
};

class EventSocketWindowsSeam : public EventSocketTest {
protected:
    EventSocketWindowsSeam()
    {
        Installed<EventSocketWindows>::install(windows);
        Installed<NativeCommandWindows>::install(commands);
        connect();
    }

    boost::json::object widgetState(const std::string& requestId)
    {
        const auto before = framesReceived().size();
        receive(R"({"type":"widget_state_query","request_id":")" + requestId + R"("})");
        waitFor([&] { return framesReceived().size() > before; });
        auto answer = json::parse(framesReceived().back()).as_object();
        answer.erase("timestamp");
        return answer;
    }

    std::shared_ptr<RecordingSocketWindows> windows = std::make_shared<RecordingSocketWindows>();
    std::shared_ptr<RecordingNativeCommandWindows> commands = std::make_shared<RecordingNativeCommandWindows>();
};

TEST_F(EventSocketWindowsSeam, TheWindowQuestionsAreAnsweredByTheInstalledWindows)
{
    windows->row = AgentTaskFocusedRow{"root", false, true, true};
    EXPECT_EQ(widgetState("w1"), json::parse(R"({"type":"widget_state_response","request_id":"w1",
        "can_accept_agent_task":true,"is_processing":false,"has_completed_result":true,"root_task_id":"root"})"));
    windows->records = true;
    windows->row = AgentTaskFocusedRow{"root", true, false, true};
    EXPECT_EQ(widgetState("w2"), json::parse(R"({"type":"widget_state_response","request_id":"w2",
        "can_accept_agent_task":false,"is_processing":true,"has_completed_result":false})"));

    Installed<EventSocketWindows>::install(nullptr);
    EXPECT_EQ(widgetState("w3"), json::parse(R"({"type":"widget_state_response","request_id":"w3",
        "can_accept_agent_task":true,"is_processing":false,"has_completed_result":false})"));
}

TEST_F(EventSocketWindowsSeam, TheCaptureGoAheadAndTheNoticesReachTheInstalledWindows)
{
    service().agentTask().handleAgentTaskStarted({});
    receive(R"({"event_type":"activity_capture_updated"})");
    receive(R"({"event_type":"model_download_activity"})");
    env.runUntilIdle();
    EXPECT_EQ(windows->calls, (Calls{"acknowledgement", "finish capture", "complete follow-up", "focused follow-up",
                                     "open capture panel", "refresh activity capture", "model download activity"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), WebSocketEvent::bare(WebSocketEvent::Kind::agentTaskStarted)), 1);
}

TEST_F(EventSocketWindowsSeam, NativeCommandsOpenTheInstalledWindows)
{
    constexpr auto resultPath = "/app-control/native-command/result";
    service().route(json::parse(R"({"event_type":"native_command","request_id":"n1","verb":"open_settings",
        "params":{"tab":"home"}})").as_object());
    service().route(json::parse(R"({"event_type":"native_command","request_id":"n2","verb":"open_task",
        "params":{"task_id":"t1"}})").as_object());
    service().route(json::parse(R"({"event_type":"native_command","request_id":"n3","verb":"open_settings"})").as_object());
    waitFor([&] { return requestsTo(resultPath).size() == 3; });
    EXPECT_EQ(commands->calls, (Calls{"settings home", "task t1", "settings -"}));
    for (const auto& report : requestsTo(resultPath))
        EXPECT_EQ(json::parse(report.body).at("success"), true);
}

} // namespace
} // namespace nuvlo::testing
