// Rules every resource operation keeps: when it waits for the backend and when it fails at once,
// and that an identifier never changes the path it is put in.
#include <functional>

#include <gtest/gtest.h>

#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"
#include "Services/AgentTasks/AgentTaskAPI.h"
#include "Services/AgentTasks/CommandApprovalAPI.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"
#include "Services/Settings/SettingsAPITest.h"
#include "Services/Todos/TodoWorkerAPI.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

using Start = std::function<boost::asio::awaitable<void>(APIClient&)>;

struct RuledOperation {
    std::string name;
    Start start;
};

template <class T>
boost::asio::awaitable<void> ignoringResult(boost::asio::awaitable<T> task)
{
    co_await std::move(task);
}

template <class Call>
Start discard(Call call)
{
    return [call](APIClient& client) { return ignoringResult(call(client)); };
}

constexpr const char* kNotAvailable = "The Nuvlo backend is not available right now.";

// Posts that go through the verbs' wait, named by the path they send to: a report made right after
// launch still arrives once the backend answers.
const std::vector<RuledOperation> warmingUpPosts = {
    {"/meeting-detection/prompt/dismiss", discard([](APIClient& c) { return dismissMeetingDetectionPrompt(c, "k", true); })},
    {"/meeting-detection/start", discard([](APIClient& c) { return startMeetingDetection(c); })},
    {"/meeting-detection/stop", discard([](APIClient& c) { return stopMeetingDetection(c); })},
    {"/activity-capture/processing/clear-backlog", discard([](APIClient& c) { return clearActivityCaptureBacklog(c); })},
    {"/capture/process", [](APIClient& c) { return processTestCapture(c, "/tmp/shot.png", "Editor", "Draft"); }},
};

using ResourceOperationRulesTests = SettingsAPITest;

TEST_F(ResourceOperationRulesTests, OperationsThatTestAvailabilityFailAtOnceAndSendNothing)
{
    const std::vector<RuledOperation> operations = {
        {"submit", discard([](APIClient& c) { return processAgentTask(c, {"A", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}); })},
        {"task detail", discard([](APIClient& c) { return getAgentTask(c, "t1"); })},
        {"cancel", discard([](APIClient& c) { return cancelAgentTaskSession(c, "t1"); })},
        {"approval read", discard([](APIClient& c) { return getApprovalSettings(c); })},
        {"approval write", discard([](APIClient& c) { return updateApprovalSettings(c, {}); })},
        {"whitelist read", discard([](APIClient& c) { return getWhitelistPatterns(c); })},
        {"whitelist add", discard([](APIClient& c) { return addWhitelistPattern(c, {}); })},
        {"whitelist update", discard([](APIClient& c) { return updateWhitelistPattern(c, "w1", {}); })},
        {"whitelist remove", discard([](APIClient& c) { return removeWhitelistPattern(c, "w1"); })},
        {"auto-approve", discard([](APIClient& c) { return setTaskAutoApprove(c, "r1", true); })},
        {"detection read", discard([](APIClient& c) { return getMeetingDetectionSettings(c); })},
        {"detection write", discard([](APIClient& c) { return updateMeetingDetectionSettings(c, {}); })},
        {"detection status", discard([](APIClient& c) { return getMeetingDetectionStatus(c); })},
        {"capture status", discard([](APIClient& c) { return fetchActivityCaptureStatus(c); })},
        {"capture stats", discard([](APIClient& c) { return fetchCaptureStats(c); })},
        {"cleanup read", discard([](APIClient& c) { return fetchCleanupSettings(c); })},
        {"cleanup write", discard([](APIClient& c) { return updateCleanupSettings(c, true, 7, 3, 0); })},
        {"clear all", discard([](APIClient& c) { return clearAllCaptures(c); })},
        {"processing start", discard([](APIClient& c) { return startActivityCaptureProcessing(c); })},
        {"processing progress", discard([](APIClient& c) { return getActivityCaptureProcessingProgress(c); })},
        {"processing cancel", discard([](APIClient& c) { return cancelActivityCaptureProcessing(c); })},
        {"suggestion read", discard([](APIClient& c) { return getAmbientSuggestionSettings(c); })},
        {"suggestion write", discard([](APIClient& c) { return updateAmbientSuggestionSettings(c, {}); })},
        {"suggestion status", discard([](APIClient& c) { return getAmbientSuggestionStatus(c); })},
        {"suggestion outcome", discard([](APIClient& c) { return updateAmbientSuggestionOutcome(c, "s1", "accepted"); })},
    };
    ASSERT_FALSE(client().isBackendAvailable());
    for (const auto& operation : operations) {
        const auto begin = env.clock().now();
        EXPECT_EQ(failure(run(operation.start(client()))), kNotAvailable) << operation.name;
        EXPECT_LT(env.clock().now() - begin, 1s) << operation.name;
    }
    EXPECT_EQ(backend->requestCount(), 0u);
    EXPECT_TRUE(devLogLines().empty()) << devLogLines().front();
    EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(ResourceOperationRulesTests, OperationsOnTheVerbsWaitFiveSecondsForTheBackend)
{
    std::vector<RuledOperation> operations = {
        {"list", discard([](APIClient& c) { return listMeetings(c, 50, 0); })},
        {"search", discard([](APIClient& c) { return searchMeetings(c, "q", {}, 50, 0); })},
        {"meeting", discard([](APIClient& c) { return getMeeting(c, "m1"); })},
        {"analyses", discard([](APIClient& c) { return listMeetingAnalyses(c, "m1"); })},
        {"analysis", discard([](APIClient& c) { return getMeetingAnalysis(c, "m1", "a.json"); })},
        {"analysis delete", discard([](APIClient& c) { return deleteMeetingAnalysis(c, "m1", "a.json"); })},
        {"metadata", discard([](APIClient& c) { return updateMeetingMetadata(c, "m1", "N", std::nullopt, {}); })},
        {"launch worker", discard([](APIClient& c) { return launchTodoWorker(c, "td1", 1); })},
        {"to-do", discard([](APIClient& c) { return getTodoItemDetail(c, "td1"); })},
    };
    operations.insert(operations.end(), warmingUpPosts.begin(), warmingUpPosts.end());
    backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
    for (const auto& operation : operations) {
        const auto begin = env.clock().now();
        EXPECT_EQ(failure(run(operation.start(client()))), kNotAvailable) << operation.name;
        EXPECT_GE(env.clock().now() - begin, 5s) << operation.name;
        EXPECT_LT(env.clock().now() - begin, 6s) << operation.name;
    }
    EXPECT_EQ(backend->requestCount(), requestsTo("/health").size()) << "nothing but health probes";
}

TEST_F(ResourceOperationRulesTests, APostMadeWhileTheBackendWarmsUpReachesItOnceItAnswers)
{
    for (const auto& post : warmingUpPosts) {
        backend->script("POST", post.name, {ScriptedAnswer::json(200, R"({"success":true,"message":"ok"})")});
        // Launched at 0 s, the post goes out at 1 s, the backend answers its health check from 2 s on.
        backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
        run(client().updatePortAndCheckStatus()).value();
        ASSERT_FALSE(client().isBackendAvailable());
        const auto launched = env.clock().now();
        env.fastForwardBy(1s);
        bool answering = false;
        const auto posted = run(post.start(client()), [&](runtime::Duration) {
            if (!answering && env.clock().now() - launched >= 2s) {
                backend->script("GET", "/health", {ScriptedAnswer::json(200, "{}")});
                answering = true;
            }
        });
        EXPECT_EQ(failure(posted), "(no failure)") << post.name;
        EXPECT_EQ(requestsTo(post.name).size(), 1u) << post.name;
        EXPECT_GE(env.clock().now() - launched, 2s) << post.name;
    }
}

// An identifier from a page or the backend is one path segment: it cannot reach another
// resource, and one that could only name the folder itself is refused before anything is sent.
TEST_F(ResourceOperationRulesTests, IdentifiersStayOneSegment)
{
    struct Row {
        std::string name;
        std::function<std::string(const std::string&)> path;  // the path for an encoded identifier
        std::function<Start(std::string)> operation;
    };
    const std::vector<Row> rows = {
        {"task detail", [](const std::string& id) { return "/api/v1/agent-tasks/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return getAgentTask(c, id); }); }},
        {"cancel", [](const std::string& id) { return "/api/v1/agent-tasks/sessions/" + id + "/cancel"; },
         [](std::string id) { return discard([id](APIClient& c) { return cancelAgentTaskSession(c, id); }); }},
        {"whitelist update", [](const std::string& id) { return "/api/v1/agent-tasks/whitelist/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return updateWhitelistPattern(c, id, {}); }); }},
        {"whitelist remove", [](const std::string& id) { return "/api/v1/agent-tasks/whitelist/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return removeWhitelistPattern(c, id); }); }},
        {"auto-approve", [](const std::string& id) { return "/api/v1/agent-tasks/auto-approve/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return setTaskAutoApprove(c, id, true); }); }},
        {"meeting", [](const std::string& id) { return "/meetings/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return getMeeting(c, id); }); }},
        {"analyses", [](const std::string& id) { return "/meetings/" + id + "/analyses"; },
         [](std::string id) { return discard([id](APIClient& c) { return listMeetingAnalyses(c, id); }); }},
        {"analysis of meeting", [](const std::string& id) { return "/meetings/" + id + "/analyses/a.json"; },
         [](std::string id) { return discard([id](APIClient& c) { return getMeetingAnalysis(c, id, "a.json"); }); }},
        {"analysis file", [](const std::string& id) { return "/meetings/m1/analyses/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return getMeetingAnalysis(c, "m1", id); }); }},
        {"analysis delete", [](const std::string& id) { return "/meetings/m1/analyses/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return deleteMeetingAnalysis(c, "m1", id); }); }},
        {"metadata", [](const std::string& id) { return "/meetings/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return updateMeetingMetadata(c, id, "N", std::nullopt, {}); }); }},
        {"launch worker", [](const std::string& id) { return "/api/v1/todos/items/" + id + "/workers"; },
         [](std::string id) { return discard([id](APIClient& c) { return launchTodoWorker(c, id, 1); }); }},
        {"to-do", [](const std::string& id) { return "/api/v1/todos/items/" + id; },
         [](std::string id) { return discard([id](APIClient& c) { return getTodoItemDetail(c, id); }); }},
        {"suggestion outcome", [](const std::string& id) { return "/ambient-suggestions/suggestions/" + id + "/outcome"; },
         [](std::string id) { return discard([id](APIClient& c) { return updateAmbientSuggestionOutcome(c, id, "accepted"); }); }},
    };
    markBackendAvailable();
    const std::vector<std::pair<std::string, std::string>> encoded = {
        {"x/../y", "x%2F..%2Fy"}, {"a?b#c", "a%3Fb%23c"}, {"50%", "50%25"}, {"plain-id_1.json", "plain-id_1.json"}};
    for (const auto& row : rows) {
        for (const auto& [id, segment] : encoded) {
            run(row.operation(id)(client()));
            ASSERT_FALSE(backend->requests().empty());
            EXPECT_EQ(backend->requests().back().target, row.path(segment)) << row.name << " " << id;
        }
        const auto sent = backend->requestCount();
        for (const auto* refused : {"", ".", ".."})
            EXPECT_EQ(failure(run(row.operation(refused)(client()))), "Could not build a valid request URL.") << row.name << " '" << refused << "'";
        EXPECT_EQ(backend->requestCount(), sent) << row.name;
    }
}

} // namespace
} // namespace nuvlo::testing
