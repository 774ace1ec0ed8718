// The backend client against the real stand-in backend on 127.0.0.1, in virtual time.
#include <gtest/gtest.h>


#include <unistd.h>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/ISO8601.h"
#include "Platform/Network/NetworkError.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/BackendSupervision/BackendReadinessWait.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::ScriptedAnswer;
using testing::StartedTask;

// A request record with a camelCase key and an answer record with a date.
struct Rename {
    std::string newName;
    boost::json::value encode(const json::Encoder& out) const { return out.object().field("newName", newName).finish(); }
};
struct Renamed {
    std::string newName;
    json::Date changedAt;
    static Renamed decode(const json::Decoder& in)
    {
        auto object = in.object();
        return {object.required<std::string>("newName"), object.required<json::Date>("changedAt")};
    }
};

using APIClientStandInTests = testing::BackendClientTest;

TEST_F(APIClientStandInTests, BackendThatComesUpLateIsFoundThroughItsPortFile)
{
    fs::remove(portFile());
    EXPECT_EQ(client().currentPort(), unusedPort);
    backend->script("GET", "/api/v1/startup/status", {ScriptedAnswer::json(200, R"({"message":"Ready"})")});
    // The port file shows up 2 s into the wait for availability.
    auto task = run(client().get("/api/v1/startup/status"), [&](runtime::Duration elapsed) {
        if (elapsed >= 2s && !fs::exists(portFile()))
            writePortFile(backend->port());
    });
    EXPECT_EQ(task.value(), R"({"message":"Ready"})");
    EXPECT_EQ(client().currentPort(), backend->port());
    EXPECT_TRUE(client().isBackendAvailable());
    EXPECT_EQ(requestsTo("/health").size(), 1u);
}

// A port file naming no TCP port is unusable: the client takes no port from it, the readiness
// wait finds none, and no request and no host token goes anywhere, neither to the backend
// listening on the port the resolver would wrap the number onto nor to any other.
TEST_F(APIClientStandInTests, APortFileThatNamesNoTCPPortSendsNothingAndNoToken)
{
    const auto writePortFileText = [this](const std::string& text) {
        fs::permissions(home.write(portFile().lexically_relative(home.path()), text + "\n"), fs::perms(0600));
    };
    const auto wrapped = std::to_string(backend->port() + 65536);
    for (const auto& text : {std::string("0"), std::string("-5"), std::string("65536"), std::string("70000"), wrapped}) {
        SCOPED_TRACE(text);
        writePortFileText(text);
        APIClient unusable(configuration(), false);
        EXPECT_EQ(unusable.currentPort(), unusedPort);
        EXPECT_EQ(unusable.trustedBackendPort(), std::nullopt);
        EXPECT_FALSE(unusable.authorizedRequest("ws://localhost:" + text + "/ws").headers.contains("X-Nuvlo-Token"));
        run(unusable.updatePortAndCheckStatus());
        EXPECT_EQ(failure(run(unusable.get("/api/v1/startup/status"))), "The Nuvlo backend is not available right now.");
        std::optional<std::int64_t> found;
        BackendReadinessWait readiness(
            fileSystem, std::uint32_t(::getuid()), platform::SystemLogger(log, "com.nuvlo.client", "BackendLaunch"),
            [&unusable](std::int64_t port) { return unusable.isBackendHealthy(port); },
            [&found](std::int64_t port) { found = port; });
        run(readiness.waitForBackendReady(portFile().parent_path()));
        EXPECT_EQ(found, std::nullopt);
    }
    EXPECT_EQ(backend->requestCount(), 0u);
    EXPECT_EQ(backend->connectionCount(), 0u);

    for (const std::int64_t port : {65535, 1}) {
        writePortFileText(std::to_string(port));
        APIClient usable(configuration(), false);
        EXPECT_EQ(usable.currentPort(), port);
        EXPECT_EQ(usable.trustedBackendPort(), port);
        EXPECT_EQ(usable.baseURL(), "http://localhost:" + std::to_string(port));
        EXPECT_EQ(usable.authorizedRequest("ws://localhost:" + std::to_string(port) + "/ws").headers.get("X-Nuvlo-Token"),
                  hostToken);
    }
}

TEST_F(APIClientStandInTests, HealthAnswersDecideAvailabilityAndReadiness)
{
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        bool availableBefore;
        bool availableAfter;  // after updatePortAndCheckStatus()
        bool healthy;         // isBackendHealthy(port)
    };
    const std::vector<Case> cases = {
        {"200 with any body", ScriptedAnswer::text(200, "not json"), false, true, true},
        {"204", ScriptedAnswer::json(204, ""), false, true, false},
        {"503", ScriptedAnswer::json(503, "{}"), true, false, false},
        {"500", ScriptedAnswer::json(500, "{}"), true, false, false},
        {"not HTTP", ScriptedAnswer::garbageBytes("SSH-2.0-OpenSSH\r\n\r\n"), true, true, false},
        {"timed out", ScriptedAnswer::hanging(), true, true, false},
        {"timed out", ScriptedAnswer::hanging(), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->script("GET", "/health", {ScriptedAnswer::json(c.availableBefore ? 200 : 503, "{}")});
        run(client().updatePortAndCheckStatus());
        ASSERT_EQ(client().isBackendAvailable(), c.availableBefore);
        backend->script("GET", "/health", {c.answer});
        run(client().updatePortAndCheckStatus());
        EXPECT_EQ(client().isBackendAvailable(), c.availableAfter);
        EXPECT_EQ(run(client().isBackendHealthy(backend->port())).value(), c.healthy);
    }
    // A port file naming no TCP port is no healthy backend, and the program goes on.
    EXPECT_FALSE(run(client().isBackendHealthy(70000)).value());
    EXPECT_FALSE(run(client().isBackendHealthy(-5)).value());
}

// The backend restarts on another port while refreshes overlap: the old backend answers the first
// refresh's probe late, after the port file names the new port and a later refresh asked there.
// Availability, the start-up status and a request sent afterwards follow the new port alone.
TEST_F(APIClientStandInTests, OverlappingRefreshesAcrossARestartFollowTheLastPort)
{
    enum class Renewed { dead, listensLate, healthy };
    struct Case {
        const char* name;
        int lateOldStatus;
        Renewed renewed;
        // After both refreshes.
        bool available;
    };
    const Case cases[] = {
        {"old 200 late, new port dead", 200, Renewed::dead, false},
        {"old 200 late, new port listening 0.9 s later", 200, Renewed::listensLate, false},
        {"old 503 late, new port healthy", 503, Renewed::healthy, true},
        {"old 503 late, new port listening 0.9 s later", 503, Renewed::listensLate, false},
        {"old 200 late, new port healthy", 200, Renewed::healthy, true},
    };
    const std::string renewedStatus = R"({"message":"Renewed"})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::StandInBackend old;
        old.serveBackendRoutes();
        testing::StandInBackend renewed;
        renewed.serveBackendRoutes();
        renewed.script("GET", "/api/v1/startup/status", {ScriptedAnswer::json(200, renewedStatus)});
        writePortFile(old.port());
        APIClient restarted(configuration(), false);
        run(restarted.updatePortAndCheckStatus());
        ASSERT_TRUE(restarted.isBackendAvailable());

        old.script("GET", "/health", {ScriptedAnswer::json(c.lateOldStatus, "{}").after(2s)});
        StartedTask<void> early(restarted.updatePortAndCheckStatus());
        ASSERT_TRUE(env.runUntil([&] { return old.pendingDelays() == 1; }));
        if (c.renewed != Renewed::healthy)
            renewed.stopListening();
        writePortFile(renewed.port());
        run(restarted.updatePortAndCheckStatus());
        env.fastForwardBy(2100ms);
        env.settle();
        ASSERT_TRUE(early.done());
        EXPECT_EQ(restarted.currentPort(), renewed.port());
        EXPECT_EQ(restarted.isBackendAvailable(), c.available);

        const std::string notAvailable = "The Nuvlo backend is not available right now.";
        auto status = run(restarted.fetchStartupStatus());
        EXPECT_EQ(status.failed() ? failure(std::move(status)) : status.value().message, c.available ? "Renewed" : notAvailable);
        bool resumed = false;
        auto sent = run(restarted.get("/api/v1/startup/status"), [&](runtime::Duration elapsed) {
            if (c.renewed == Renewed::listensLate && elapsed >= 900ms && !resumed) {
                renewed.resumeListening();
                resumed = true;
            }
        });
        EXPECT_EQ(sent.failed() ? failure(std::move(sent)) : sent.value(),
                  c.renewed == Renewed::dead ? notAvailable : renewedStatus);
        EXPECT_TRUE(old.requestsTo("/api/v1/startup/status").empty());
    }
}

TEST_F(APIClientStandInTests, EveryVerbAndEveryBackendHopCarriesTheHostToken)
{
    testing::StandInBackend elsewhere;
    backend->script("", "/thing", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/moved", {ScriptedAnswer::redirect(302, backend->url("/thing"))});
    backend->script("GET", "/away", {ScriptedAnswer::redirect(307, elsewhere.url("/outside"))});
    elsewhere.script("GET", "/outside", {ScriptedAnswer::json(200, "{}")});

    run(client().get("/thing")).value();
    run(client().post("/thing", "{}", 120.0, false)).value();
    run(client().put("/thing", "{}")).value();
    run(client().patch("/thing", "{}")).value();
    run(client().delete_("/thing")).value();
    EXPECT_EQ(client().getSync("/thing"), "{}");
    run(client().get("/moved")).value();
    run(client().get("/away")).value();

    const auto hops = requestsTo("/thing");
    ASSERT_EQ(hops.size(), 7u); // six calls and the redirected one
    for (const auto& request : backend->requests())
        EXPECT_EQ(request.headers.get("X-Nuvlo-Token"), hostToken) << request.method << " " << request.path;
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_FALSE(elsewhere.requests()[0].headers.contains("X-Nuvlo-Token"));
}

// A redirect to another port of the same host leaves the backend: neither the host token nor a
// caller's "Authorization" goes there. One within the backend keeps both.
TEST_F(APIClientStandInTests, ARedirectToAnotherPortCarriesNoCredentials)
{
    testing::StandInBackend elsewhere;
    // The client names the backend as "localhost", so the same origin is a path on it.
    backend->script("GET", "/moved", {ScriptedAnswer::redirect(307, "/thing")});
    backend->script("GET", "/thing", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/away", {ScriptedAnswer::redirect(307, elsewhere.url("/outside"))});
    elsewhere.script("GET", "/outside", {ScriptedAnswer::json(200, "{}")});
    for (const std::string path : {"/moved", "/away"}) {
        APIRequest request;
        request.path = path;
        request.headers.set("Authorization", "Bearer caller-credential");
        run(client().send(request)).value();
    }

    const auto within = requestsTo("/thing");
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within[0].headers.get("X-Nuvlo-Token"), hostToken);
    EXPECT_EQ(within[0].headers.get("Authorization"), "Bearer caller-credential");
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_EQ(elsewhere.requests()[0].target, "/outside");
    EXPECT_FALSE(elsewhere.requests()[0].headers.contains("X-Nuvlo-Token"));
    EXPECT_FALSE(elsewhere.requests()[0].headers.contains("Authorization"));
}

TEST_F(APIClientStandInTests, UntrustedCredentialsFileGivesNoToken)
{
    backend->script("GET", "/thing", {ScriptedAnswer::json(200, "{}")});
    const auto file = BackendCredentialStore::credentialsFile(home.path());
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"readable by others", [&] { fs::permissions(file, fs::perms(0644)); }},
        {"someone else's", [&] {
             fs::permissions(file, fs::perms(0600));
             ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
         }},
    };
    for (const auto& [name, spoil] : cases) {
        writeCredentials();
        spoil();
        const auto before = backend->requestCount();
        run(client().get("/thing")).value();
        const auto requests = backend->requests();
        ASSERT_GT(requests.size(), before);
        EXPECT_FALSE(requests.back().headers.contains("X-Nuvlo-Token")) << name;
        fs::remove(file);
    }
}

TEST_F(APIClientStandInTests, ErrorAnswersBecomeTheirMessages)
{
    struct Case {
        int status;
        std::string body;
        std::string surfaced;  // post with surfaceServerDetail
    };
    const std::vector<Case> cases = {
        {400, R"({"detail":"  Name taken  "})", "  Name taken  "},
        {409, R"({"detail":{"message":"  Busy ","user_action_required":" Wait a minute. "}})", "Busy Wait a minute."},
        {409, R"({"detail":{"message":"Busy","user_action_required":"  "}})", "Busy"},
        {422, R"({"detail":[{"loc":["body"],"msg":"field required"}]})", "The Nuvlo backend returned an error (HTTP 422)."},
        {400, R"({"detail":"   "})", "The Nuvlo backend returned an error (HTTP 400)."},
        {500, "Internal Server Error", "The Nuvlo backend returned an error (HTTP 500)."},
    };
    for (const auto& c : cases) {
        backend->script("", "/failing", {ScriptedAnswer::json(c.status, c.body)});
        const auto generic = "The Nuvlo backend returned an error (HTTP " + std::to_string(c.status) + ").";
        EXPECT_EQ(failure(run(client().post("/failing", "{}", 120.0, true))), c.surfaced) << c.body;
        EXPECT_EQ(failure(run(client().post<EmptyBody>("/failing", EmptyBody{}))), c.surfaced) << c.body;
        EXPECT_EQ(failure(run(client().post("/failing", "{}", 120.0, false))), generic) << c.body;
        EXPECT_EQ(failure(run(client().get("/failing"))), generic) << c.body;
        EXPECT_EQ(failure(run(client().postForData<EmptyBody>("/failing", EmptyBody{}))), generic) << c.body;
        EXPECT_EQ(failure(run(client().delete_("/failing"))), generic) << c.body;
    }
    backend->script("", "/unchanged", {ScriptedAnswer::json(304, "")});
    EXPECT_EQ(failure(run(client().put("/unchanged", "{}"))), "The Nuvlo backend returned an error (HTTP 304).");
    EXPECT_EQ(run(client().delete_("/unchanged")).value(), (OperationResponse{"delete", "success", std::nullopt}));
}

TEST_F(APIClientStandInTests, RiskConfirmationAsksOnceAndResendsConfirmed)
{
    const auto demand = ScriptedAnswer::json(
        428, R"({"detail":{"code":"risk_confirmation_required","title":"Allow shell?","message":"Commands run unasked."}})");
    auto prompts = std::make_shared<std::vector<ExecutionApprovalRiskPrompt>>();
    const auto answering = [prompts](bool answer) -> ExecutionApprovalRiskConfirmation::Confirm {
        return [prompts, answer](ExecutionApprovalRiskPrompt prompt) -> boost::asio::awaitable<bool> {
            prompts->push_back(std::move(prompt));
            co_return answer;
        };
    };

    backend->script("POST", "/approvals", {demand, ScriptedAnswer::json(200, R"({"ok":true})")});
    EXPECT_EQ(run(client().postConfirmingExecutionApprovalRisk("/approvals", R"({"mode":"auto"})", answering(true))).value(),
              R"({"ok":true})");
    ASSERT_EQ(prompts->size(), 1u);
    EXPECT_EQ(prompts->front(), (ExecutionApprovalRiskPrompt{"Allow shell?", "Commands run unasked."}));
    auto sent = requestsTo("/approvals");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].headers.contains("X-Nuvlo-Risk-Confirmed"));
    EXPECT_EQ(sent[1].headers.get("X-Nuvlo-Risk-Confirmed"), "true");
    EXPECT_EQ(sent[1].body, R"({"mode":"auto"})");
    EXPECT_EQ(sent[1].headers.get("X-Nuvlo-Token"), hostToken);

    // Declined: one request, the confirmation error.
    backend->script("POST", "/declined", {demand});
    EXPECT_EQ(failure(run(client().postConfirmingExecutionApprovalRisk("/declined", "{}", answering(false)))),
              "The change was not confirmed.");
    EXPECT_EQ(requestsTo("/declined").size(), 1u);

    // Without a confirmation function the alert asks; a second demand is not asked again.
    alerts->answerNextWith("Allow");
    backend->script("POST", "/twice", {demand});
    EXPECT_EQ(failure(run(client().postConfirmingExecutionApprovalRisk("/twice", "{}", nullptr))),
              "The Nuvlo backend returned an error (HTTP 428).");
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0]->messageText(), "Allow shell?");
    EXPECT_EQ(requestsTo("/twice").size(), 2u);

    // Return in the critical alert chooses "Cancel", its first button: one request, declined.
    backend->script("POST", "/returned", {demand});
    const auto returned = run(client().postConfirmingExecutionApprovalRisk("/returned", "{}", nullptr),
                              [&](runtime::Duration) {
                                  if (const auto running = alerts->runningAlert())
                                      running->pressReturn();
                              });
    EXPECT_EQ(failure(returned), "The change was not confirmed.");
    ASSERT_EQ(alerts->alerts().size(), 2u);
    const auto& asked = *alerts->alerts()[1];
    EXPECT_EQ(asked.style(), platform::AlertStyle::critical);
    EXPECT_EQ(asked.informativeText(), "Commands run unasked.");
    ASSERT_EQ(asked.buttons().size(), 2u);
    EXPECT_EQ(asked.buttons()[0].title, "Cancel");
    EXPECT_EQ(asked.buttons()[1].title, "Allow");
    EXPECT_EQ(requestsTo("/returned").size(), 1u);

    // A demand without a title is an ordinary error answer.
    backend->script("POST", "/untitled", {ScriptedAnswer::json(
                                             428, R"({"detail":{"code":"risk_confirmation_required","title":"","message":"m"}})")});
    EXPECT_EQ(failure(run(client().postConfirmingExecutionApprovalRisk("/untitled", "{}", answering(true)))),
              "The Nuvlo backend returned an error (HTTP 428).");
    EXPECT_EQ(prompts->size(), 2u); // the two asked above
}

TEST_F(APIClientStandInTests, BlockingGetReturnsWithinItsBoundWhenTheBackendHangs)
{
    backend->script("GET", "/settings/general", {ScriptedAnswer::hanging()});
    // The caller blocks; virtual time moves on from another thread until it returns.
    const auto start = env.clock().now();
    std::string message;
    env.whileBlocked(10s, [&] {
        try {
            client().getSync("/settings/general");
        } catch (const std::exception& e) {
            message = e.what();
        }
    });
    EXPECT_EQ(message, "The Nuvlo backend returned a response that could not be understood.");
    EXPECT_GE(env.clock().now() - start, 5s);
    EXPECT_LT(env.clock().now() - start, 6s);
}

TEST_F(APIClientStandInTests, TypedHelpersEncodeSnakeCaseAndDecodeDates)
{
    backend->script("POST", "/rename", {ScriptedAnswer::json(200, R"({"new_name":"B","changed_at":"2024-05-01T10:00:00Z"})")});
    backend->script("PUT", "/rename", {ScriptedAnswer::json(200, R"({"new_name":"C","changed_at":"2024-05-01T10:00:00.5Z"})")});
    backend->script("GET", "/rename", {ScriptedAnswer::json(200, R"({"new_name":"D"})")});
    const auto snake = json::KeyEncodingStrategy::convertToSnakeCase;
    const auto fromSnake = json::KeyDecodingStrategy::convertFromSnakeCase;

    const auto posted = run(client().post<Renamed>("/rename", Rename{"B"}, snake, fromSnake)).value();
    EXPECT_EQ(posted.newName, "B");
    EXPECT_EQ(json::formatISO8601Date(posted.changedAt), "2024-05-01T10:00:00Z");
    EXPECT_EQ(run(client().put<Renamed>("/rename", Rename{"C"}, snake, fromSnake)).value().newName, "C");
    EXPECT_EQ(failure(run(client().get<Renamed>("/rename", fromSnake, false))).rfind("Could not parse the Nuvlo backend's response: ", 0), 0u);
    const auto sent = requestsTo("/rename");
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, R"({"new_name":"B"})");
    EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json");

    // post(_:_:) and postForData(_:_:): snake_case bodies, OperationResponse from the answer, raw bytes.
    backend->script("POST", "/jobs", {ScriptedAnswer::json(200, R"({"status":"queued","task_id":"t1","details":"x"})"),
                                      ScriptedAnswer::json(200, R"({"status":3,"task_id":42,"details":"started"})"),
                                      ScriptedAnswer::text(200, "plain words"), ScriptedAnswer::json(200, "[1]"),
                                      ScriptedAnswer::json(200, "")});
    EXPECT_EQ(run(client().post<Rename>("/jobs", Rename{"x"})).value(), (OperationResponse{"post", "queued", "t1"}));
    EXPECT_EQ(run(client().post<EmptyBody>("/jobs", EmptyBody{})).value(), (OperationResponse{"post", "success", "started"}));
    EXPECT_EQ(run(client().post<EmptyBody>("/jobs", EmptyBody{})).value(), (OperationResponse{"post", "success", "plain words"}));
    EXPECT_EQ(run(client().post<EmptyBody>("/jobs", std::nullopt)).value(), (OperationResponse{"post", "success", std::nullopt}));
    EXPECT_EQ(run(client().postForData<EmptyBody>("/jobs", EmptyBody{})).value(), "");
    const auto jobs = requestsTo("/jobs");
    ASSERT_EQ(jobs.size(), 5u);
    EXPECT_EQ(jobs[0].body, R"({"new_name":"x"})");
    EXPECT_EQ(jobs[1].body, "{}");
    EXPECT_EQ(jobs[3].body, "");
    EXPECT_FALSE(jobs[3].headers.contains("Content-Type"));
}

TEST_F(APIClientStandInTests, MisbehavingBackendGivesTheSpecifiedErrorsWithinTheBounds)
{
    const std::string unreachable = "Could not reach the Nuvlo backend: ";
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        std::string message;  // of GET; a prefix when it ends with ": "
        runtime::Duration atMost;
    };
    const std::vector<Case> cases = {
        {"slow", ScriptedAnswer::json(200, "{}").after(20s), "", 21s},
        {"hung", ScriptedAnswer::hanging(), unreachable, 31s},
        {"closed without answer", ScriptedAnswer::dropped(), unreachable, 1s},
        {"closed mid-answer", ScriptedAnswer::garbageBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"), unreachable, 1s},
        {"garbage", ScriptedAnswer::garbageBytes("SSH-2.0-OpenSSH\r\n\r\n"), "The Nuvlo backend returned a response that could not be understood.", 1s},
    };
    for (const auto& c : cases) {
        backend->script("GET", "/x", {c.answer});
        const auto start = env.clock().now();
        auto task = run(client().get("/x"));
        EXPECT_LE(env.clock().now() - start, c.atMost) << c.name;
        if (c.message.empty()) {
            EXPECT_EQ(task.value(), "{}") << c.name;
        } else if (c.message.ends_with(": ")) {
            EXPECT_EQ(failure(task).rfind(c.message, 0), 0u) << c.name << ": " << failure(task);
        } else {
            EXPECT_EQ(failure(task), c.message) << c.name;
        }
    }

    // Killed: the client still takes it as available, so the request fails as a connection failure;
    // the next probe finds the refusal and the wait then ends in "not available".
    backend.reset();
    EXPECT_EQ(failure(run(client().get("/x"))).rfind(unreachable, 0), 0u);
    run(client().updatePortAndCheckStatus());
    EXPECT_FALSE(client().isBackendAvailable());
    EXPECT_EQ(failure(run(client().post<EmptyBody>("/x", EmptyBody{}))), "The Nuvlo backend is not available right now.");
}

TEST_F(APIClientStandInTests, ColdStartGivesTheDefaultPortNoTokenAndTheBackendItsToken)
{
    // Something else listens on the default port; the backend writes its port file 2 s late.
    testing::StandInBackend listener;
    listener.serveBackendRoutes();
    fs::remove(portFile());
    auto assuming = configuration();
    assuming.defaultPort = listener.port();
    APIClient coldClient(assuming, false);
    BackendReadinessWait readiness(
        fileSystem, std::uint32_t(::getuid()), platform::SystemLogger(log, "com.nuvlo.client", "BackendLaunch"),
        [&coldClient](std::int64_t port) { return coldClient.isBackendHealthy(port); },
        [&coldClient](std::int64_t port) { coldClient.useReadinessPort(port); });

    // The launch's own work goes out while the backend is not known yet.
    run(coldClient.updatePortAndCheckStatus());
    EXPECT_EQ(run(coldClient.get("/api/v1/startup/status")).failed(), false);
    run(readiness.waitForBackendReady(portFile().parent_path()), [&](runtime::Duration elapsed) {
        if (elapsed >= 2s && !fs::exists(portFile()))
            writePortFile(backend->port());
    });
    EXPECT_EQ(coldClient.trustedBackendPort(), backend->port());
    run(coldClient.get("/api/v1/startup/status")).value();

    ASSERT_GE(listener.requestCount(), 2u);
    for (const auto& request : listener.requests())
        EXPECT_FALSE(request.headers.contains("X-Nuvlo-Token")) << request.method << " " << request.path;
    const auto checks = requestsTo("/health");
    ASSERT_FALSE(checks.empty());
    for (const auto& request : backend->requests())
        EXPECT_EQ(request.headers.get("X-Nuvlo-Token"), hostToken) << request.method << " " << request.path;
    EXPECT_EQ(requestsTo("/api/v1/startup/status").size(), 1u);
}

TEST_F(APIClientStandInTests, TheRequestEntryTakesAnyMethodHeadersBodyTimeOutAndLimit)
{
    ScriptedAnswer answer = ScriptedAnswer::json(207, R"({"done":2})");
    answer.headers.set("X-Total", "3");
    backend->script("PATCH", "/items/a%2Fb", {answer});
    APIRequest request = APIRequest::json("PATCH", "/items/" + URLEncoding::pathSegment("a/b") + URLEncoding::query({{"q", "C++"}}),
                                          R"({"n":1})", 30s);
    request.headers.set("X-Request-Kind", "test");
    const auto response = run(client().send(request)).value();
    EXPECT_EQ(response.status, 207);
    EXPECT_EQ(response.headers.get("X-Total"), "3");
    EXPECT_EQ(response.body, R"({"done":2})");
    const auto sent = requestsTo("/items/a%2Fb");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/items/a%2Fb?q=C%2B%2B");
    EXPECT_EQ(sent[0].headers.get("X-Request-Kind"), "test");
    EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].headers.get("X-Nuvlo-Token"), hostToken);
    EXPECT_EQ(sent[0].body, R"({"n":1})");

    // Failures keep their kinds: the time-out and the size limit are the transport's, an answer
    // that is not HTTP is invalidResponse, and a path that makes no URL sends nothing.
    backend->script("GET", "/slow", {ScriptedAnswer::hanging()});
    backend->script("GET", "/big", {ScriptedAnswer::text(200, std::string(100, 'x'))});
    backend->script("GET", "/garbage", {ScriptedAnswer::garbageBytes("SSH-2.0-OpenSSH\r\n\r\n")});
    const auto get = [](std::string path) {
        APIRequest request;
        request.path = std::move(path);
        return request;
    };
    auto slow = get("/slow");
    slow.timeout = 3s;
    const auto start = env.clock().now();
    auto timedOut = run(client().send(slow));
    EXPECT_EQ(timedOut.failureAs<net::NetworkError>().value().kind(), net::NetworkFailure::timedOut);
    EXPECT_LT(env.clock().now() - start, 4s);
    auto big = get("/big");
    big.maxResponseBytes = 10;
    EXPECT_EQ(run(client().send(big)).failureAs<net::NetworkError>().value().kind(), net::NetworkFailure::tooLarge);
    EXPECT_EQ(run(client().send(get("/garbage"))).failureAs<APIError>().value().kind(), APIError::Kind::invalidResponse);
    const auto before = backend->requestCount();
    EXPECT_EQ(run(client().send(get("/two words"))).failureAs<APIError>().value().kind(), APIError::Kind::invalidURL);
    EXPECT_EQ(backend->requestCount(), before);
}

TEST_F(APIClientStandInTests, RiskConfirmationWorksForAnyMethodThroughTheEntry)
{
    backend->script("PATCH", "/settings/approvals",
                    {ScriptedAnswer::json(428, R"({"detail":{"code":"risk_confirmation_required","title":"T","message":"M"}})"),
                     ScriptedAnswer::json(200, "{}")});
    const auto confirm = [](ExecutionApprovalRiskPrompt) -> boost::asio::awaitable<bool> { co_return true; };
    const auto answer = run(client().sendConfirmingRisk(APIRequest::json("PATCH", "/settings/approvals", "{}", 10s), confirm)).value();
    EXPECT_EQ(answer.status, 200);
    const auto sent = requestsTo("/settings/approvals");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method, "PATCH");
    EXPECT_EQ(sent[1].headers.get("X-Nuvlo-Risk-Confirmed"), "true");
}

TEST_F(APIClientStandInTests, LoggedBodiesHeadersAndQueriesHoldNoSecret)
{
    // The backend echoes the request's headers in its error answer.
    backend->script("POST", "/probe", {ScriptedAnswer::text(500, "refused: Authorization: Bearer sk-header-777\nAccept: */*")});
    backend->script("POST", "/form", {ScriptedAnswer::json(200, "")});
    backend->script("DELETE", "/sessions", {ScriptedAnswer::json(200, R"({"refresh_token":"sk-answer-333"})")});
    run(client().postEncoded("/probe", R"({"api_key":"sk-live-123","provider":"openai"})"));
    run(client().postEncoded("/form", "token=sk-form-999&x=1")).value();
    run(client().delete_("/sessions?access_token=sk-query-555")).value();

    const auto lines = logLines();
    for (const auto& line : lines) {
        for (const auto* secret : {"sk-live-123", "sk-header-777", "sk-form-999", "sk-query-555", "sk-answer-333"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find(hostToken), std::string::npos) << line;
    }
    // The lines keep their wording.
    const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has(R"(📤 POST request to /probe with body: {"api_key":"<redacted>","provider":"openai"})"));
    EXPECT_TRUE(has("❌ Server error (500): refused: Authorization: <redacted>\nAccept: */*"));
    EXPECT_TRUE(has("📤 POST request to /form with body: token=<redacted>&x=1"));
    EXPECT_TRUE(has("📤 DELETE request to /sessions?access_token=<redacted>"));
    EXPECT_TRUE(has(R"(📥 DELETE response from /sessions?access_token=<redacted>: {"refresh_token":"<redacted>"})"));
    for (const auto& entry : log->entries())
        EXPECT_EQ(entry.category, "APIClient");
}

} // namespace
} // namespace nuvlo
