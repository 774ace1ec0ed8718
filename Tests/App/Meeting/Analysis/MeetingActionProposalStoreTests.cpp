// The proposal store against the stand-in's to-do, worker and write-back routes, with agent-task
// events arriving on the event socket.
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "App/Meeting/Analysis/MeetingActionProposalStore.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/EventSocketTest.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingActionProposalStore;
using Action = MeetingActionProposalStore::ProposalAction;
constexpr const char* kWriteBack = "/meetings/{meeting}/analyses/{file}/proposals/{proposal}";

MeetingActionProposal proposal(const std::string& id, const std::string& status = "proposed")
{
    return json::decodeJSON<MeetingActionProposal>(
        R"({"id":")" + id + R"(","source_task":"Send notes","suggested_agent_task":"Draft the notes","capability_type":"email",)"
        R"("confidence":0.9,"why_nuvlo_can_help":"It writes","missing_information":[],"requires_user_confirmation":false,)"
        R"("workspace_source":"meeting","execution_status":")" + status + R"(","source_context":null})");
}

std::string agentTask(const std::string& status)
{
    return R"({"id":"t","original_prompt":"p","transcribed_prompt":"p","timestamp":"2024-05-01T10:00:00Z","status":")" + status
        + R"(","files":[],"follow_ups":[]})";
}

std::string todoItem(const std::string& status, const std::string& attempts = "[]")
{
    return R"({"id":"td1","status":")" + status + R"(","revision":7,"worker_attempts":)" + attempts + "}";
}

class MeetingActionProposalStoreTests : public EventSocketTest {
protected:
    MeetingActionProposalStoreTests()
    {
        backend->script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
        backend->script("PUT", kWriteBack, {ScriptedAnswer::json(200, "{}")});
        service();
    }

    std::shared_ptr<MeetingActionProposalStore> makeStore(std::vector<MeetingActionProposal> proposals,
                                                          std::string filename = "a.json")
    {
        return MeetingActionProposalStore::make(std::move(proposals), std::string("m1"), std::move(filename),
                                                {&client(), &service()});
    }

    void complete(boost::asio::awaitable<void> task)
    {
        StartedTask<void> started(std::move(task));
        waitFor([&] { return started.done(); });
    }

    std::vector<RecordedRequest> writeBacks() const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : backend->requests())
            if (request.method == "PUT" && request.path.find("/proposals/") != std::string::npos)
                found.push_back(request);
        return found;
    }
};

TEST_F(MeetingActionProposalStoreTests, StartingAnOpenToDoLaunchesItsWorkerAtItsRevisionAndEndsSubmitted)
{
    backend->script("POST", "/api/v1/todos/meeting-proposals/promote", {ScriptedAnswer::json(200, todoItem("open"))});
    backend->script("POST", "/api/v1/todos/items/td1/workers",
                    {ScriptedAnswer::json(200, R"({"agent_task_id":"t9","item":)"
                                                   + todoItem("in_progress", R"([{"agent_task_id":"t9","status":"routing"}])") + "}")});
    auto store = makeStore({proposal("p1")});
    store->drafts.set({{"p1", "  Draft it now \n"}});
    complete(store->performProposalAction(store->proposals()[0], Action::start, true));
    EXPECT_EQ(store->effectiveStatus(store->proposals()[0]), "submitted");
    EXPECT_EQ(store->liveStatuses.get().at("p1"), AgentStatus::routing);
    EXPECT_EQ(boost::json::parse(requestsTo("/api/v1/todos/items/td1/workers").at(0).body),
              boost::json::parse(R"({"expected_revision":7})"));
    EXPECT_EQ(boost::json::parse(requestsTo("/api/v1/todos/meeting-proposals/promote").at(0).body).at("suggested_agent_task"),
              "Draft it now");
    waitFor([&] { return writeBacks().size() == 1; });
    EXPECT_EQ(boost::json::parse(writeBacks()[0].body),
              boost::json::parse(R"({"execution_status":"submitted","submitted_agent_task_id":"t9","todo_id":"td1"})"));

    // A result event asking for clarification waits on the user; the to-do is read again.
    backend->script("GET", "/api/v1/todos/items/td1", {ScriptedAnswer::json(200, todoItem("ready_for_review"))});
    connect();
    receive(R"({"event_type":"agent_task_result","agent_task_id":"t9","success":true,"needs_clarification":true})");
    waitFor([&] { return store->todoStatuses.get().at("p1") == "ready_for_review"; });
    EXPECT_EQ(store->liveStatuses.get().at("p1"), AgentStatus::awaitingInput);
}

TEST_F(MeetingActionProposalStoreTests, AToDoInProgressWithoutAttemptsCannotBeStarted)
{
    backend->script("POST", "/api/v1/todos/meeting-proposals/promote", {ScriptedAnswer::json(200, todoItem("in_progress"))});
    auto store = makeStore({proposal("p1")});
    complete(store->performProposalAction(store->proposals()[0], Action::start, true));
    EXPECT_EQ(store->effectiveStatus(store->proposals()[0]), "failed");
    EXPECT_EQ(store->errors.get().at("p1"), "This To-Do cannot be started because it is in_progress.");
    EXPECT_TRUE(requestsTo("/api/v1/todos/items/td1/workers").empty());
    // The to-do made before the failure stays linked: it may be started, not submitted again.
    EXPECT_FALSE(store->canSubmit(store->proposals()[0]));
    EXPECT_TRUE(store->canStart(store->proposals()[0]));
    waitFor([&] { return writeBacks().size() == 1; });
    EXPECT_EQ(boost::json::parse(writeBacks()[0].body),
              boost::json::parse(R"({"execution_status":"failed","submitted_agent_task_id":null,"todo_id":"td1"})"));
}

TEST_F(MeetingActionProposalStoreTests, ADismissWritesBackExactlyThreeKeysWithNulls)
{
    auto linked = proposal("p1", "submitted");
    linked.submittedAgentTaskId = "t1";
    linked.todoId = "td1";
    auto store = makeStore({linked});
    store->editingIds.set({"p1"});
    store->dismiss(store->proposals()[0]);
    EXPECT_TRUE(store->editingIds.get().empty());
    waitFor([&] { return writeBacks().size() == 1; });
    EXPECT_EQ(boost::json::parse(writeBacks()[0].body),
              boost::json::parse(R"({"execution_status":"dismissed","submitted_agent_task_id":null,"todo_id":null})"));
}

TEST_F(MeetingActionProposalStoreTests, SubmitAllMarksEveryEligibleProposalBeforeTheFirstRequest)
{
    backend->script("POST", "/api/v1/todos/meeting-proposals/promote",
                    {ScriptedAnswer::json(200, todoItem("open")).after(std::chrono::seconds(1))});
    auto blank = proposal("p4");
    blank.suggestedAgentTask = " \n ";
    auto store = makeStore({proposal("p1"), proposal("p2", "failed"), proposal("p3", "dismissed"), blank});
    StartedTask<void> all(store->submitAllEligible());
    env.runUntilIdle();
    EXPECT_EQ(store->statuses.get(), (MeetingActionProposalStore::TextById{{"p1", "submitting"}, {"p2", "submitting"}}));
    waitFor([&] { return requestsTo("/api/v1/todos/meeting-proposals/promote").size() == 1; });
    for (int i = 0; i < 2; ++i) {
        env.fastForwardBy(std::chrono::seconds(1));
        waitFor([&] { return all.done() || backend->pendingDelays() > 0; });
    }
    waitFor([&] { return all.done(); });
    EXPECT_EQ(requestsTo("/api/v1/todos/meeting-proposals/promote").size(), 2u);
    EXPECT_EQ(store->statuses.get(), (MeetingActionProposalStore::TextById{{"p1", "added_to_todos"}, {"p2", "added_to_todos"}}));
}

TEST_F(MeetingActionProposalStoreTests, ARefreshReadsLinkedToDosAndOnlyExactAgentStatuses)
{
    auto first = proposal("p1", "submitted");
    first.submittedAgentTaskId = "t1";
    first.todoId = "td1";
    auto second = proposal("p2", "submitted");
    second.submittedAgentTaskId = "t2";
    auto unlinked = proposal("p3");
    unlinked.submittedAgentTaskId = "";
    backend->script("GET", "/api/v1/todos/items/td1", {ScriptedAnswer::json(200, todoItem("completed"))});
    backend->script("GET", "/api/v1/agent-tasks/t1", {ScriptedAnswer::json(200, agentTask("awaiting_user_input"))});
    backend->script("GET", "/api/v1/agent-tasks/t2", {ScriptedAnswer::json(200, agentTask("awaiting_delegated_agents"))});
    auto store = makeStore({first, second, unlinked});
    EXPECT_FALSE(store->taskIdToProposalId().contains(""));
    complete(store->refreshLinkedWorkStatuses());
    EXPECT_EQ(store->todoStatuses.get(), (MeetingActionProposalStore::TextById{{"p1", "completed"}}));
    EXPECT_EQ(store->liveStatuses.get(), (std::map<std::string, AgentStatus>{{"p1", AgentStatus::awaitingInput}}));
}

TEST_F(MeetingActionProposalStoreTests, ProposalIdsAndFileNamesFromTheModelStayOneSegmentEach)
{
    auto store = makeStore({proposal("a/../b"), proposal("plain-1")}, "x?y");
    store->restore(store->proposals()[0]);
    store->restore(store->proposals()[1]);
    waitFor([&] { return writeBacks().size() == 2; });
    std::set<std::pair<std::string, std::string>> reached;
    for (const auto& request : writeBacks()) {
        EXPECT_EQ(request.parameters.at("meeting"), "m1");
        EXPECT_EQ(request.parameters.at("file"), "x?y");
        reached.emplace(request.parameters.at("proposal"), request.path);
    }
    EXPECT_EQ(reached, (std::set<std::pair<std::string, std::string>>{
                           {"a/../b", "/meetings/m1/analyses/x%3Fy/proposals/a%2F..%2Fb"},
                           {"plain-1", "/meetings/m1/analyses/x%3Fy/proposals/plain-1"}}));
}

// The last meeting page closes while the promotion, or the worker's launch, waits: the page's
// scope cancels the action. Whether the backend answers never, after 2 s or after 60 s, nothing is
// stored as "failed", and a to-do the backend already made keeps its link.
TEST_F(MeetingActionProposalStoreTests, AnActionCancelledWithItsPageIsNeverStoredAsFailed)
{
    enum class Held { promotion, launch };
    struct Case {
        const char* name;
        Action action;
        // Submit all of this many proposals; none for the one action on p1.
        std::size_t submitAll;
        Held held;
    };
    const std::vector<Case> cases{
        {"promote", Action::submit, 0, Held::promotion}, {"start now, promotion held", Action::start, 0, Held::promotion},
        {"start now, launch held", Action::start, 0, Held::launch}, {"submit all of 1", Action::submit, 1, Held::promotion},
        {"submit all of 2", Action::submit, 2, Held::promotion}, {"submit all of 3", Action::submit, 3, Held::promotion},
    };
    const std::vector<std::optional<runtime::Duration>> answers{std::nullopt, std::chrono::seconds(2), std::chrono::seconds(60)};
    for (const auto& c : cases)
        for (const auto& answer : answers) {
            SCOPED_TRACE(::testing::Message() << c.name << ", answered " << (answer ? std::to_string(answer->count()) : "never"));
            const auto writesBefore = writeBacks().size();
            auto held = [&](std::string body) {
                return answer ? ScriptedAnswer::json(200, std::move(body)).after(*answer) : ScriptedAnswer::hanging();
            };
            const auto launched = R"({"agent_task_id":"t9","item":)"
                                  + todoItem("in_progress", R"([{"agent_task_id":"t9","status":"routing"}])") + "}";
            backend->script("POST", "/api/v1/todos/meeting-proposals/promote",
                            {c.held == Held::promotion ? held(todoItem("open")) : ScriptedAnswer::json(200, todoItem("open"))});
            backend->script("POST", "/api/v1/todos/items/td1/workers",
                            {c.held == Held::launch ? held(launched) : ScriptedAnswer::json(200, launched)});
            std::vector<MeetingActionProposal> proposals;
            for (std::size_t index = 0; index < std::max<std::size_t>(c.submitAll, 1); ++index)
                proposals.push_back(proposal("p" + std::to_string(index + 1)));
            auto store = makeStore(std::move(proposals));
            const char* waited =
                c.held == Held::promotion ? "/api/v1/todos/meeting-proposals/promote" : "/api/v1/todos/items/td1/workers";
            const auto askedBefore = requestsTo(waited).size();
            auto page = std::make_unique<runtime::TaskScope>("meeting page");
            if (c.submitAll)
                page->spawn("submit all", store->submitAllEligible());
            else
                page->spawn("proposal action", store->performProposalAction(store->proposals()[0], c.action, true));
            waitFor([&] { return requestsTo(waited).size() > askedBefore; });
            page->close();
            page.reset();
            env.fastForwardBy(std::chrono::seconds(61));
            env.settle();
            const auto writes = writeBacks();
            for (auto write = writes.begin() + static_cast<std::ptrdiff_t>(writesBefore); write != writes.end(); ++write)
                EXPECT_EQ(write->body.find("failed"), std::string::npos) << write->path << " " << write->body;
            if (c.held == Held::launch) {
                waitFor([&] { return writeBacks().size() > writesBefore; });
                const auto stored = boost::json::parse(writeBacks().back().body);
                EXPECT_EQ(stored.at("todo_id"), "td1") << "the to-do's link is dropped";
            }
            EXPECT_NE(store->effectiveStatus(store->proposals()[0]), "failed");
        }
}

} // namespace
} // namespace nuvlo::testing
