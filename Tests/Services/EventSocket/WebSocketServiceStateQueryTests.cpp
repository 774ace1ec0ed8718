#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/Auth/AccountItemsInMemory.h"
#include "Services/EventSocket/AgentTaskWindowPresenceReporter.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/EventSocketTest.h"

namespace nuvlo::testing {
namespace {

using Row = AgentTaskResultWidgetController::FocusedRowState;

class WebSocketServiceStateQuery : public EventSocketTest {
protected:
    WebSocketServiceStateQuery()
    {
        accountSession = [this]() -> AuthService& { return *session; };
        delegate->statusBarManager = std::make_shared<StatusBarManager>();
        delegate->statusBarManager->transcriptionController =
            std::make_shared<TranscriptionWindowController>(
                TranscriptionWindowController::Services{service().shared_from_this(), dictationHotkeys.get()});
        platform->application->setDelegate(delegate);
        connect();
    }

    ~WebSocketServiceStateQuery() override
    {
        AudioCaptureService::activeRecordingOwnersByInstance().clear();
        AssistantSessionWindowController::sharedController().reset();
        AgentTaskResultPresentationCoordinator::shared() = {};
    }

    // Asks, and returns the reply the backend received.
    boost::json::object reply(const std::string& question)
    {
        const auto before = framesReceived().size();
        receive(question);
        waitFor([&] { return framesReceived().size() > before; });
        return json::parse(framesReceived().back()).as_object();
    }

    std::unique_ptr<AuthService> makeSession()
    {
        AuthService::Configuration account;
        account.backend = &client();
        accountItems.configure(account);
        return std::make_unique<AuthService>(std::move(account));
    }

    // The service's own account session, its items in memory.
    AccountItemsInMemory accountItems;
    std::unique_ptr<AuthService> session = makeSession();
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
    // The dictation widget's own, with no agent-task microphone.
    std::shared_ptr<HotkeyService> dictationHotkeys = HotkeyService::make(client(), nullptr);
};

TEST_F(WebSocketServiceStateQuery, TheAccessTokenIsNullWithoutAnAccountAndTheTokenWithOne)
{
    EXPECT_EQ(reply(R"({"event_type":"auth_token_request","request_id":"a1"})"),
              json::parse(R"({"type":"auth_token_response","request_id":"a1","access_token":null})"));
    session->credentialStore().persist({"account-token", "refresh"});
    EXPECT_EQ(reply(R"({"event_type":"auth_token_request","request_id":"a2"})"),
              json::parse(R"({"type":"auth_token_response","request_id":"a2","access_token":"account-token"})"));
}

TEST_F(WebSocketServiceStateQuery, QuestionsWithoutAStringRequestIdAreNotAnswered)
{
    receive(R"({"event_type":"auth_token_request"})");
    receive(R"({"type":"operation_state_query","request_id":3})");
    receive(R"({"type":"widget_state_query"})");
    flushOutgoing();
    EXPECT_TRUE(framesReceived().empty());
}

TEST_F(WebSocketServiceStateQuery, AnAgentTaskMayStartUnlessAnotherFeatureRecords)
{
    const auto canAccept = [&](const std::string& id) {
        const auto answer = reply(R"({"type":"operation_state_query","request_id":")" + id + R"("})");
        EXPECT_EQ(answer.at("type"), "operation_state_response");
        EXPECT_EQ(answer.at("request_id"), boost::json::value(id));
        EXPECT_TRUE(answer.at("timestamp").is_number());
        return answer.at("can_accept_agent_task").as_bool();
    };
    auto& owners = AudioCaptureService::activeRecordingOwnersByInstance();
    EXPECT_TRUE(canAccept("1"));
    owners["x"] = "agentTask";
    EXPECT_TRUE(canAccept("2"));
    owners["y"] = "meeting";
    EXPECT_FALSE(canAccept("3"));
    owners.clear();
    // The dictation widget opens; its start-up messages leave before the next question.
    const auto& dictation = delegate->statusBarManager->transcriptionController;
    client().settingsCaches().cachedTranscriptionSettings.replace(TranscriptionSettings{});
    dictation->show(false);
    env.settle();
    flushOutgoing();
    dictation->viewModel()->isRecording.set(true);
    EXPECT_FALSE(canAccept("4"));
    dictation->viewModel()->isRecording.set(false);
    AssistantSessionWindowController::sharedController() = std::make_shared<AssistantSessionWindowController>(AssistantSessionViewModel::make(&client()));
    // The session follows its microphone from its first turn on; then it records.
    env.settle();
    AssistantSessionWindowController::sharedController()->viewModel->isRecording.set(true);
    EXPECT_FALSE(canAccept("5"));
}

TEST_F(WebSocketServiceStateQuery, TheWidgetStateFollowsTheVisibleSurfacesFocusedRow)
{
    auto& presentation = AgentTaskResultPresentationCoordinator::shared();
    struct Case {
        bool standaloneVisible;
        bool boardVisible;
        std::optional<Row> standaloneRow;
        std::optional<Row> boardRow;
        bool isProcessing;
        bool hasCompletedResult;
        std::optional<std::string> rootTaskId;
    };
    const Row finished{"root", false, true, true};
    const std::vector<Case> cases = {
        {false, false, finished, finished, false, false, std::nullopt},
        {true, false, finished, std::nullopt, false, true, "root"},
        {false, true, std::nullopt, Row{"board", true, true, true}, true, false, std::nullopt},
        {true, false, Row{"root", false, true, false}, std::nullopt, false, false, std::nullopt},
        {true, false, Row{"", false, true, true}, std::nullopt, false, false, std::nullopt},
        {true, true, std::nullopt, Row{"board", false, true, true}, false, true, "board"},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        presentation.isStandaloneVisible = c.standaloneVisible;
        presentation.isBoardVisible = c.boardVisible;
        presentation.standaloneFocusedRowState = c.standaloneRow;
        presentation.boardFocusedRowState = c.boardRow;
        auto answer = reply(R"({"type":"widget_state_query","request_id":"w)" + std::to_string(id++) + R"("})");
        EXPECT_EQ(answer.at("type"), "widget_state_response");
        EXPECT_EQ(answer.at("can_accept_agent_task"), true);
        EXPECT_EQ(answer.at("is_processing"), c.isProcessing);
        EXPECT_EQ(answer.at("has_completed_result"), c.hasCompletedResult);
        if (c.rootTaskId)
            EXPECT_EQ(answer.at("root_task_id"), boost::json::value(*c.rootTaskId));
        else
            EXPECT_FALSE(answer.contains("root_task_id"));
    }
}

class AgentTaskWindowPresence : public EventSocketTest {
protected:
    std::vector<boost::json::value> presenceMessages() const
    {
        std::vector<boost::json::value> messages;
        for (const auto& socket : backend->sockets())
            for (const auto& frame : socket.frames)
                if (frame.data != "outgoing-marker")
                    messages.push_back(json::parse(frame.data));
        return messages;
    }

    static boost::json::value presence(const std::string& window, const std::string& task, bool present)
    {
        return boost::json::object{
            {"agent_task_action", "window_presence"}, {"window_id", window}, {"agent_task_id", task}, {"present", present}};
    }
};

TEST_F(AgentTaskWindowPresence, ChangesAreSentWhileConnectedAndTheOpenWindowsAnnouncedOnReconnect)
{
    AgentTaskWindowPresenceReporter reporter(service());
    connect();
    reporter.windowOpened("agent-task-result-widget", "t1");
    reporter.windowOpened("agent-task-result-widget", "t2");
    reporter.windowClosed("agent-task-result-widget");
    reporter.windowClosed("agent-task-result-widget");
    reporter.windowClosed("never-opened");
    waitFor([&] { return presenceMessages().size() == 3; });
    EXPECT_EQ(presenceMessages(), (std::vector<boost::json::value>{presence("agent-task-result-widget", "t1", true),
                                                                     presence("agent-task-result-widget", "t2", true),
                                                                     presence("agent-task-result-widget", "", false)}));

    writePortFile(unusedPort);
    StartedTask<void> away(client().updatePortAndCheckStatus());
    waitFor([&] { return away.done(); });
    backend->closeSockets(1011);
    waitFor([&] { return service().isReconnecting() && env.clock().pendingWaits() == 1; });
    reporter.windowOpened("detached-agent-task-t3", "t3");
    reporter.windowOpened("detached-agent-task-t4", "t4");
    reporter.windowClosed("detached-agent-task-t3");

    writePortFile(backend->port());
    StartedTask<void> back(client().updatePortAndCheckStatus());
    waitFor([&] { return back.done(); });
    ASSERT_TRUE(env.clock().fireNextDueBy(env.clock().now() + std::chrono::minutes(1)));
    waitFor([&] { return service().isConnected.get(); });
    flushOutgoing();
    EXPECT_EQ(framesReceived(), std::vector<std::string>{json::write(presence("detached-agent-task-t4", "t4", true))});
}

} // namespace
} // namespace nuvlo::testing
