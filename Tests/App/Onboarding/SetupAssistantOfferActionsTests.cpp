// The setup page's offers in virtual time: an agent task shown in the setup task pane, submitted
// and polled on its schedule with progress, revision and terminal observations; a writing-assistant
// session answered once, by its start or by the watchdog.
#include <regex>

#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AssistantSession/AssistantSessionWebView.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Onboarding/SetupAgentTaskRevisionPolicy.h"
#include "App/Onboarding/SetupAssistantActionsTest.h"
#include "App/Onboarding/SetupTaskPaneView.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/StandInBackend/ScriptedAgentTasks.h"
#include "Support/Windows/CustomBorderlessWindow.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;
using Policy = SetupAgentTaskRevisionPolicy;

const std::string revisingMessage = "Partial.\nNuvlo is continuing automatically: gap A\nmore";

class SetupAssistantOfferActionsTest : public testing::SetupAssistantActionsTest {
protected:
    SetupAssistantOfferActionsTest()
    {
        AssistantSessionWebView::hostOptions() = [] { return NuvloWebViewConfigurationFactory::Options{}; };
        AgentTaskResultWebView::hostOptions() = [] { return NuvloWebViewConfigurationFactory::Options{}; };
        // Tasks go to the setup window's pane.
        platform->windows->setScreens({{1, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}}});
        window = CustomBorderlessWindow::make(*platform->windows, {{600, 100}, {1188, 892}});
        pane = std::make_shared<SetupTaskPaneController>(window, std::make_shared<platform::View>(), 988);
        backend->script("POST", "/api/v1/agent-tasks/process", {ScriptedAnswer::json(500, "{}")});
    }
    ~SetupAssistantOfferActionsTest() override
    {
        AssistantSessionWindowController::sharedController().reset();
        AssistantSessionWebView::hostOptions() = WebViewBackendAccess::defaultOptions;
        pane.reset();
        AgentTaskResultWebView::hostOptions() = WebViewBackendAccess::defaultOptions;
        env.settle();
    }

    // Starts a task offer; its id.
    std::string launch(boost::json::object offer)
    {
        act("launchAgentTaskOffer", {{"offer", std::move(offer)}});
        const auto answer = onlyResult();
        EXPECT_EQ(answer.at("message"), "I handed that task to Tesmar \u2014 I'll narrate the result when it's back.");
        return std::string(answer.at("resultPayload").at("agentTaskId").as_string());
    }
    struct Seen {
        int second;
        boost::json::object detail;
    };
    // Moves on second by second to `until`, noting when each poll and observation came.
    std::vector<Seen> follow(const std::string& agentTaskId, int until, std::vector<int>* polls = nullptr)
    {
        std::vector<Seen> seen;
        auto asked = requestsTo("/api/v1/agent-tasks/" + agentTaskId).size();
        for (int second = 1; second <= until; ++second) {
            env.fastForwardBy(1s);
            const auto now = requestsTo("/api/v1/agent-tasks/" + agentTaskId).size();
            if (polls && now != asked)
                polls->push_back(second);
            asked = now;
            for (auto& detail : events("setupAssistantAgentTaskObservation"))
                seen.push_back({second, std::move(detail)});
        }
        return seen;
    }

    std::shared_ptr<platform::Window> window;
};

TEST(SetupAgentTaskRevisionPolicy, TheChainAndTheRevisionMarkerDecideWhenTheOutcomeIsFinal)
{
    using Item = Policy::ChainItem;
    using Finish = Policy::Finish;
    struct Case {
        std::string status;
        std::optional<std::string> message;
        std::vector<Item> chain;
        double settled;
        Policy::Decision decision;
    };
    const std::vector<Case> cases{
        {"completed", "done", {}, 0, Finish{"completed", "done"}},
        {"failed", std::nullopt, {}, 0, Finish{"failed", std::nullopt}},
        {"completed", revisingMessage, {}, 89.9, Policy::Wait{}},
        {"completed", revisingMessage, {}, 90, Finish{"completed", revisingMessage}},
        {"completed", "nuvlo is continuing automatically", {}, 0, Finish{"completed", "nuvlo is continuing automatically"}},
        {"completed", "root", {{"Completed", "first"}, {"running", std::nullopt}}, 500, Policy::Wait{}},
        {"completed", "root", {{"completed", "first"}, {"CANCELED", std::nullopt}}, 0, Finish{"CANCELED", "root"}},
        {"completed", "root", {{"failed", "last"}}, 0, Finish{"failed", "last"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Policy::decide(c.status, c.message, c.chain, c.settled), c.decision) << c.status << " " << c.message.value_or("-");

    EXPECT_EQ(Policy::gapBeingClosed(revisingMessage), "gap A");
    EXPECT_EQ(Policy::gapBeingClosed("Nuvlo is continuing automatically:\r\n\u2028  the tests \u2029second"), "the tests");
    EXPECT_EQ(Policy::gapBeingClosed("Nuvlo is continuing automatically, no colon"), std::nullopt);
    EXPECT_EQ(Policy::gapBeingClosed("Nuvlo is continuing automatically:  \n"), std::nullopt);
    EXPECT_EQ(Policy::gapBeingClosed(std::nullopt), std::nullopt);
    EXPECT_EQ(Policy::gapBeingClosed("Nuvlo is continuing automatically: " + std::string(400, 'x'))->size(), 300u);
    EXPECT_EQ(Policy::revisionAnnouncement("no marker"), std::string(Policy::announcement));
}

TEST_F(SetupAssistantOfferActionsTest, ABlankPromptStartsNothing)
{
    act("launchAgentTaskOffer", {{"offer", {{"prompt", "  \n"}}}});
    EXPECT_EQ(onlyResult(), result("failed", "I didn't receive a prompt for that task, so I couldn't start it."));
    act("launchAgentTaskOffer", {{"prompt", "Tidy my desktop"}});
    EXPECT_EQ(onlyResult(), result("failed", "I didn't receive a prompt for that task, so I couldn't start it."));
    env.fastForwardBy(10s);
    EXPECT_TRUE(requestsTo("/api/v1/agent-tasks/process").empty());
    EXPECT_EQ(setupLines(), (std::vector<std::string>{"[WARN] [SetupAssistantWebView] Missing task offer prompt",
                                                      "[WARN] [SetupAssistantWebView] Missing task offer prompt"}));
}

TEST_F(SetupAssistantOfferActionsTest, ATaskIsShownInThePaneSubmittedAndPolledUntilTheCeiling)
{
    const auto id = launch({{"prompt", " Tidy my desktop\n"}, {"model_id", " m1 "}});
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << id;
    ASSERT_TRUE(pane->paneView());
    EXPECT_EQ(window->frame().size.width, 1708);
    env.runUntilIdle();
    const auto submitted = requestsTo("/api/v1/agent-tasks/process");
    ASSERT_EQ(submitted.size(), 1u);
    const auto body = json::parse(submitted[0].body).as_object();
    EXPECT_EQ(body.at("agent_task_id"), boost::json::value(id));
    EXPECT_EQ(body.at("agent_task"), "Tidy my desktop");
    EXPECT_EQ(body.at("model_id"), "m1");
    const auto lines = setupLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("[ERROR] [SetupAssistantWebView] Failed to launch setup AgentTask: ")) << lines.back();

    testing::scriptAgentTaskDetails(*backend, id, {{"running", std::nullopt}});
    std::vector<int> polls;
    const auto seen = follow(id, 620, &polls);
    std::vector<int> expected{2, 6, 14};
    for (int second = 24; second <= 594; second += 10)
        expected.push_back(second);
    EXPECT_EQ(polls, expected);
    ASSERT_EQ(seen.size(), 1u) << "a task that does not change is told once";
    EXPECT_EQ(seen[0].detail, (boost::json::object{{"agentTaskId", id}, {"kind", "progress"}, {"status", "running"}}));
    EXPECT_EQ(setupLines(), std::vector<std::string>{"[WARN] [SetupAssistantWebView] Stopping agent task poller for " + id +
                                                     " after hard ceiling"});
}

TEST_F(SetupAssistantOfferActionsTest, ARevisionIsAnnouncedOnceAndTheOutcomeWaitsForItsGracePeriod)
{
    const auto id = launch({{"prompt", "Tidy my desktop"}});
    testing::scriptAgentTaskDetails(*backend, id, {{"running", std::nullopt}, {"completed", revisingMessage}});
    const auto seen = follow(id, 120);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, 2);
    EXPECT_EQ(seen[1].second, 6);
    EXPECT_EQ(seen[1].detail, (boost::json::object{{"agentTaskId", id},
                                                   {"kind", "progress"},
                                                   {"status", "running"},
                                                   {"currentStep", std::string(Policy::announcement) + " Gap it is working on: gap A"}}));
    EXPECT_EQ(seen[2].second, 104);
    EXPECT_EQ(seen[2].detail,
              (boost::json::object{{"agentTaskId", id}, {"kind", "terminal"}, {"status", "completed"}, {"resultMessage", revisingMessage}}));
}

TEST_F(SetupAssistantOfferActionsTest, AStepReachedWithinTheIntervalGoesOutOnceItIsOverAndAFailureCarriesItsMessageTwice)
{
    const auto id = launch({{"prompt", "Tidy my desktop"}});
    testing::scriptAgentTaskDetails(*backend, id,
                                    {{"running", "step one"}, {"running", "step two"}, {"running", "step two"},
                                     {"FAILED", "Could not finish"}});
    const auto seen = follow(id, 40);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, 2);
    EXPECT_EQ(seen[0].detail.at("currentStep"), "step one");
    EXPECT_EQ(seen[1].second, 14);
    EXPECT_EQ(seen[1].detail.at("currentStep"), "step two");
    EXPECT_EQ(seen[2].second, 24);
    EXPECT_EQ(seen[2].detail, (boost::json::object{{"agentTaskId", id},
                                                   {"kind", "terminal"},
                                                   {"status", "FAILED"},
                                                   {"resultMessage", "Could not finish"},
                                                   {"errorMessage", "Could not finish"}}));
    EXPECT_EQ(requestsTo("/api/v1/agent-tasks/" + id).size(), 4u);
}

TEST_F(SetupAssistantOfferActionsTest, AWritingAssistantSessionAnswersWhenItStartsThenReportsItsEnd)
{
    backend->script("POST", "/assistant-sessions/start_from_text",
                    {ScriptedAnswer::inPieces({std::string(R"({"session_id":"s1"})") + "\n"}, 0ms)});
    act("launchAssistantSessionOffer", {{"action", {{"payload", {{"prompt", "Draft a reply"}, {"applicationName", "Mail"}}}}}});
    const auto model = AssistantSessionWindowController::sharedController()->viewModel;
    EXPECT_EQ(model->detectedApplicationName.get(), "Mail");
    env.fastForwardBy(1s);
    EXPECT_EQ(results(), std::vector<boost::json::object>{result(
                             "executed", "I handed that to Vask \u2014 the draft will stream in shortly.", {{"assistantSessionId", "s1"}})});
    model->publish(model->assistantSessionStatus, AssistantSessionStatus::completed);
    env.fastForwardBy(1s);
    const auto ended = events("setupAssistantAssistantSessionObservation");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].at("assistantSessionId"), "s1");
    EXPECT_EQ(ended[0].at("kind"), "terminal");
    env.fastForwardBy(40s);
    EXPECT_TRUE(results().empty()) << "the watchdog found the request answered";
}

TEST_F(SetupAssistantOfferActionsTest, AWritingAssistantSessionThatNeverStartsFailsAfterThirtySeconds)
{
    backend->script("POST", "/assistant-sessions/start_from_text", {ScriptedAnswer::hanging()});
    act("launchAssistantSessionOffer");
    env.fastForwardBy(29s);
    EXPECT_TRUE(results().empty());
    env.fastForwardBy(1s);
    EXPECT_EQ(results(), std::vector<boost::json::object>{result("failed", "Vask didn't get a chance to start \u2014 give it another try.")});
    const auto model = AssistantSessionWindowController::sharedController()->viewModel;
    model->publish(model->assistantSessionStatus, AssistantSessionStatus::failed);
    env.fastForwardBy(1s);
    EXPECT_TRUE(results().empty()) << "answered once";
    EXPECT_TRUE(events("setupAssistantAssistantSessionObservation").empty());
}

} // namespace
} // namespace nuvlo
