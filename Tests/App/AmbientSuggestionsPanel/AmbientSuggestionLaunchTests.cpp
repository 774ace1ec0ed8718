// Proactive suggestions as records and as launches: what decodes and what is written back, which
// result surface an accepted agent task lands on before the backend hears of it, and the
// writing-assistant session that replaces an open one.
#include <algorithm>

#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultTest.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AmbientSuggestionsPanel/AmbientSuggestionLaunchHelper.h"
#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/View.h"
#include "Platform/Window.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::testing {
namespace {

using Widget = AgentTaskResultWidgetController;

constexpr std::string_view fullSuggestion =
    R"({"suggestion_id":"s1","created_at":"2026-12-19T06:00:00Z","content_fingerprint":"f","source_identifier":"src",)"
    R"("app_name":"Mail","window_title":"Inbox","capability":"agent_task","suggestion_type":"reply","title":"T",)"
    R"("summary":"S","details":"D","proposed_request":"P","instruction":"Reply to Ann","context_text":"Ann asked",)"
    R"("confidence":0.75,"outcome":"suggested","auto_execute_eligible":false})";

AmbientSuggestionRecord suggestion(std::string capability, std::string context = "Ann asked")
{
    auto record = json::decodeJSON<AmbientSuggestionRecord>(fullSuggestion);
    record.capability = std::move(capability);
    record.contextText = std::move(context);
    return record;
}

TEST(AmbientSuggestionRecords, RequiredKeysFailTheWholeRecordAndAbsentOptionalsAreNeverWritten)
{
    EXPECT_EQ(roundTrip<AmbientSuggestionRecord>(fullSuggestion), json::write(json::parse(fullSuggestion)));
    const auto decoder = RecordDecoder::of<AmbientSuggestionRecord>();
    EXPECT_EQ(failurePath(decoder, replaced(fullSuggestion, R"("window_title":"Inbox",)")), "window_title");
    EXPECT_EQ(failurePath(decoder, replaced(fullSuggestion, R"("confidence":0.75)", R"("confidence":"high")")), "confidence");
    EXPECT_EQ(failurePath(decoder, replaced(fullSuggestion, R"("created_at":"2026-12-19T06:00:00Z")", R"("created_at":null)")),
              "created_at");

    for (const auto& details : {replaced(fullSuggestion, R"("details":"D",)"), replaced(fullSuggestion, R"("D")", "null")}) {
        SCOPED_TRACE(details);
        EXPECT_FALSE(json::decodeJSON<AmbientSuggestionRecord>(details).details);
    }

    auto bare = json::decodeJSON<AmbientSuggestionRecord>(fullSuggestion);
    bare.details.reset();
    bare.proposedRequest.reset();
    bare.sourceIdentifier.reset();
    const auto written = json::parse(json::encodeJSON(bare)).as_object();
    EXPECT_EQ(written.size(), 14u);
    for (const auto* key : {"details", "proposed_request", "source_identifier"})
        EXPECT_FALSE(written.contains(key)) << key;
}

class AmbientSuggestionLaunch : public AgentTaskResultTest {
protected:
    AmbientSuggestionLaunch()
    {
        backend->script("POST", std::string(processPath),
                        {ScriptedAnswer::json(200, R"({"success":true,"agent_task_id":"x"})")});
    }
    ~AmbientSuggestionLaunch() override
    {
        if (auto& widget = Widget::shared())
            widget->dismiss();
        auto& presentation = AgentTaskResultPresentationCoordinator::shared();
        presentation.isBoardVisible = false;
        presentation.activeEmbeddedHost.reset();
        if (const auto& assistant = AssistantSessionWindowController::sharedController(); assistant && assistant->window())
            assistant->window()->close();
        drive();
    }

    void launch(const AmbientSuggestionRecord& record)
    {
        AmbientSuggestionLaunchHelper::launch(record, &client());
        drive();
    }
    // The one submission the backend received, as its JSON object.
    boost::json::object onlySubmission() const
    {
        const auto requests = requestsTo(std::string(processPath));
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? boost::json::object{} : json::parse(requests.front().body).as_object();
    }
    bool logged(const std::string& text) const
    {
        return std::any_of(devLog.begin(), devLog.end(), [&](const DevLogEntry& entry) {
            return entry.text.find(text) != std::string::npos && entry.context == "AmbientSuggestions";
        });
    }

    static constexpr std::string_view processPath = "/api/v1/agent-tasks/process";
    std::vector<DevLogEntry> devLog;
    runtime::Subscription devLogTap = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLog.push_back(entry); });
};

TEST_F(AmbientSuggestionLaunch, AnAgentTaskIsRegisteredOnTheVisibleBoardThenSubmittedWithOnlyItsTextAndId)
{
    auto board = AgentTaskResultEmbeddedHost::make(std::make_shared<platform::View>(platform::Rect{{0, 0}, {800, 600}}),
                                                   {.isBoardPresenter = true}, nullptr);
    makeReady(*board->webView());
    auto& presentation = AgentTaskResultPresentationCoordinator::shared();
    presentation.isBoardVisible = true;
    presentation.activeEmbeddedHost = board;

    launch(suggestion("agent_task", ""));
    const auto body = onlySubmission();
    EXPECT_EQ(body.size(), 2u) << json::write(body);
    EXPECT_EQ(body.at("agent_task"), "Reply to Ann\n\nContext:\n");
    const auto registered = takeCalls(page(*board->webView()), "window.nuvloAgentTask.onRegisterNewAgent");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].at("agentTaskId"), body.at("agent_task_id"));
    EXPECT_FALSE(Widget::shared()) << "the board took the task";
    board->tearDown();
}

TEST_F(AmbientSuggestionLaunch, AnAgentTaskOpensTheWidgetOrBringsAMiniaturisedOneBack)
{
    launch(suggestion("agent_task"));
    const auto widget = Widget::shared();
    ASSERT_TRUE(widget && widget->panel());
    EXPECT_EQ(onlySubmission().at("agent_task"), "Reply to Ann\n\nContext:\nAnn asked");

    makeReady(*widget->webView());
    widget->panel()->miniaturize();
    launch(suggestion("agent_task"));
    EXPECT_FALSE(widget->panel()->isMiniaturized());
    EXPECT_EQ(takeCalls(page(*widget->webView()), "window.nuvloAgentTask.onRegisterNewAgent").size(), 1u);
    EXPECT_EQ(requestsTo(std::string(processPath)).size(), 2u);
}

TEST_F(AmbientSuggestionLaunch, AnotherCapabilityOnlyWarnsAndAFailedSubmissionIsLogged)
{
    for (const auto* capability : {"Agent_task", ""}) {
        launch(suggestion(capability));
        EXPECT_TRUE(logged(std::string("Unsupported ambient suggestion capability: ") + capability)) << capability;
    }
    EXPECT_TRUE(requestsTo(std::string(processPath)).empty());
    EXPECT_FALSE(Widget::shared());
    EXPECT_FALSE(AssistantSessionWindowController::sharedController());

    backend->script("POST", std::string(processPath), {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    launch(suggestion("agent_task"));
    EXPECT_TRUE(logged("Failed to launch ambient Tesmar suggestion: "));
    EXPECT_TRUE(Widget::shared()) << "the registered row stays";
}

TEST_F(AmbientSuggestionLaunch, AWritingAssistantSuggestionReplacesTheOpenSessionWithItsApplication)
{
    launch(suggestion("assistant_session"));
    const auto first = AssistantSessionWindowController::sharedController();
    ASSERT_TRUE(first && first->window());
    const auto firstWindow = first->window();
    launch(suggestion("assistant_session"));
    const auto second = AssistantSessionWindowController::sharedController();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(firstWindow->isVisible());
    EXPECT_EQ(second->viewModel->detectedApplicationName.get(), "Mail");
    EXPECT_TRUE(second->viewModel->shouldPersistUI.get());
}

} // namespace
} // namespace nuvlo::testing
