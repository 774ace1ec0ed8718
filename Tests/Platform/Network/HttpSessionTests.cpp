#include <deque>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "Platform/Network/HttpSession.h"
#include "Platform/Network/NetworkError.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"

namespace nuvlo::net {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;
using testing::StandInBackend;
using testing::StartedTask;

class HttpSessionTests : public testing::RuntimeTest {
protected:
    StartedTask<HttpResponse> start(HttpRequest request) { return StartedTask<HttpResponse>(session.send(std::move(request))); }

    HttpRequest get(const std::string& path) const
    {
        HttpRequest request;
        request.url = standIn.url(path);
        return request;
    }

    template <typename T>
    void finish(const StartedTask<T>& task)
    {
        ASSERT_TRUE(env.runUntil([&task] { return task.done(); }));
    }

    // Still running a second short of `timeout` in virtual time, timed out once it has passed.
    void expectTimesOutAfter(const StartedTask<HttpResponse>& task, runtime::Duration timeout)
    {
        env.fastForwardBy(timeout - 1s);
        EXPECT_FALSE(env.runUntil([&task] { return task.done(); }, 50ms));
        env.fastForwardBy(1s);
        finish(task);
        EXPECT_EQ(failureOf(task), NetworkFailure::timedOut);
    }

    template <typename T>
    NetworkFailure failureOf(const StartedTask<T>& task)
    {
        auto error = task.template failureAs<NetworkError>();
        return error ? error->kind() : NetworkFailure::other;
    }

    StandInBackend standIn;
    HttpSession session;
};

TEST_F(HttpSessionTests, AnswersOfARouteComeInSequenceWithStatusHeadersAndBody)
{
    auto precondition = ScriptedAnswer::json(428, R"({"detail":"confirm"})");
    precondition.headers.set("X-Reason", "risk");
    standIn.script("POST", "/change", {precondition, ScriptedAnswer::json(200, R"({"ok":true})")});

    std::vector<HttpResponse> responses;
    for (int i = 0; i < 3; ++i) {
        auto request = get("/change");
        request.method = "POST";
        request.body = "{}";
        request.headers.set("Content-Type", "application/json");
        auto task = start(request);
        finish(task);
        responses.push_back(task.value());
    }

    EXPECT_EQ(responses[0].status, 428);
    EXPECT_EQ(responses[0].headers.get("x-reason"), "risk");
    EXPECT_EQ(responses[0].body, R"({"detail":"confirm"})");
    EXPECT_EQ(responses[1].status, 200);
    EXPECT_EQ(responses[2].status, 200);
    auto recorded = standIn.requests();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].body, "{}");
    EXPECT_NE(recorded[0].raw.find("POST /change HTTP/1.1\r\n"), std::string::npos);
    EXPECT_EQ(recorded[0].headers.get("Content-Length"), "2");
}

TEST_F(HttpSessionTests, TimeOutFiresOnAHungRouteInVirtualTime)
{
    standIn.script("GET", "/hang", {ScriptedAnswer::hanging()});
    auto request = get("/hang");
    request.timeout = 30s;
    const auto realStart = std::chrono::steady_clock::now();
    auto task = start(request);
    ASSERT_TRUE(env.runUntil([this] { return standIn.requestCount() == 1; }));

    expectTimesOutAfter(task, 30s);
    EXPECT_STREQ(task.failureAs<NetworkError>()->what(), "The request timed out.");
    // The time-out closes the connection, and the stand-in sees it go.
    EXPECT_TRUE(env.runUntil([this] { return standIn.droppedByClient() == 1; }));
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 5s);
}

// On a kept connection the time-out fires as on a new one, and the request that timed out is not
// sent again on a fresh connection.
TEST_F(HttpSessionTests, TimeOutFiresOnAKeptConnectionAndTheRequestIsNotSentAgain)
{
    standIn.script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
    standIn.script("GET", "/hang", {ScriptedAnswer::hanging()});
    finish(start(get("/health")));
    auto request = get("/hang");
    request.timeout = 30s;
    auto task = start(request);
    ASSERT_TRUE(env.runUntil([this] { return standIn.requestCount() == 2; }));

    expectTimesOutAfter(task, 30s);
    EXPECT_TRUE(env.runUntil([this] { return standIn.droppedByClient() == 1; }));
    EXPECT_EQ(standIn.requestCount(), 2u);
    EXPECT_EQ(standIn.connectionCount(), 1u);
}

// A delay before the answer is a gap with no byte, so both kinds end it at the same bound.
TEST_F(HttpSessionTests, DelayedAnswerSucceedsUpToItsTimeOutOfEitherKind)
{
    struct Case {
        runtime::Duration delay;
        bool betweenReads;
        bool timesOut;
    };
    const std::vector<Case> cases = {
        {0s, true, false},     {5s, true, false},     {9900ms, true, false},  {10100ms, true, true},
        {0s, false, false},    {5s, false, false},    {9900ms, false, false}, {10100ms, false, true},
    };
    for (const auto& c : cases) {
        StandInBackend backend;
        backend.script("GET", "/slow", {ScriptedAnswer::text(200, "late").after(c.delay)});
        HttpRequest request;
        request.url = backend.url("/slow");
        request.timeout = c.betweenReads ? 10s : 0s;
        request.exchangeTimeout = c.betweenReads ? 0s : 10s;
        auto task = start(request);
        ASSERT_TRUE(env.runUntil(
            [&] { return backend.requestCount() == 1 && (c.delay == 0s || backend.pendingDelays() == 1); }));
        // The answer is read before the clock moves past the time-out.
        env.fastForwardBy(c.delay);
        if (!c.timesOut)
            finish(task);
        env.fastForwardBy(20s - c.delay);
        finish(task);
        const auto label = ::testing::Message() << std::chrono::duration_cast<std::chrono::milliseconds>(c.delay).count()
                                                << " ms, " << (c.betweenReads ? "between reads" : "whole exchange");
        if (c.timesOut) {
            EXPECT_EQ(failureOf(task), NetworkFailure::timedOut) << label;
        } else {
            ASSERT_FALSE(task.failed()) << label << ": " << toString(failureOf(task));
            EXPECT_EQ(task.value().body, "late") << label;
        }
    }
}

// A time-out of any length, of either kind, ends no exchange before it: its deadline is held to the
// clock's range rather than wrapped into the past.
TEST_F(HttpSessionTests, ATimeOutOfAnyLengthEndsNoExchangeBeforeIt)
{
    for (const runtime::Duration timeout : {runtime::Duration(std::chrono::seconds(9'223'372'036)), runtime::Duration::max()}) {
        for (const bool betweenReads : {true, false}) {
            const auto label = ::testing::Message() << timeout.count() << (betweenReads ? " between reads" : " whole exchange");
            StandInBackend backend;
            backend.script("GET", "/slow", {ScriptedAnswer::text(200, "late").after(5s)});
            HttpRequest request;
            request.url = backend.url("/slow");
            request.timeout = betweenReads ? timeout : 0s;
            request.exchangeTimeout = betweenReads ? 0s : timeout;
            auto task = start(request);
            ASSERT_TRUE(env.runUntil([&] { return task.done() || (backend.requestCount() == 1 && backend.pendingDelays() == 1); }));
            env.fastForwardBy(5s);
            finish(task);
            ASSERT_FALSE(task.failed()) << label << ": " << toString(failureOf(task));
            EXPECT_EQ(task.value().body, "late") << label;
        }
    }
}

// Six pieces 6 s apart take 30 s: well over a 10 s exchange.
TEST_F(HttpSessionTests, ExchangeTimeOutEndsABodyThatIsStillArriving)
{
    standIn.script("GET", "/pieces", {ScriptedAnswer::inPieces({"a", "b", "c", "d", "e", "f"}, 6s, "text/plain")});
    auto request = get("/pieces");
    request.timeout = 10s;
    request.exchangeTimeout = 10s;
    auto task = start(request);
    ASSERT_TRUE(env.runUntil([this] { return standIn.pendingDelays() == 1; }));
    env.fastForwardBy(45s);
    finish(task);
    EXPECT_EQ(failureOf(task), NetworkFailure::timedOut);
}

// A body read with its head, one that arrives later in pieces, and one larger than a read.
TEST_F(HttpSessionTests, AWholeBodyIsReadHoweverItArrives)
{
    const std::string large(200 * 1024 + 7, 'x');
    standIn.script("GET", "/small", {ScriptedAnswer::text(200, "small")});
    standIn.script("GET", "/pieces", {ScriptedAnswer::inPieces({"one ", "two ", "three"}, 1s, "text/plain")});
    standIn.script("GET", "/large", {ScriptedAnswer::text(200, large)});
    for (const auto& [path, body] : std::vector<std::pair<std::string, std::string>>{
             {"/small", "small"}, {"/pieces", "one two three"}, {"/large", large}, {"/small", "small"}}) {
        auto task = start(get(path));
        env.fastForwardBy(5s);
        finish(task);
        ASSERT_FALSE(task.failed()) << path << ": " << toString(failureOf(task));
        EXPECT_EQ(task.value().body, body) << path;
    }
}

// The exchanges of one session share one clock wait for their time-outs, yet each times out at
// its own bound: one that starts after the wait was armed for an earlier bound, one whose bound
// comes before the armed one, and one whose bytes keep arriving within its between-reads bound.
TEST_F(HttpSessionTests, ExchangesOfASessionShareOneClockWaitAndEachTimesOutAtItsOwnBound)
{
    standIn.script("GET", "/hang", {ScriptedAnswer::hanging()});
    standIn.script("GET", "/pieces", {ScriptedAnswer::inPieces({"a", "b", "c", "d"}, 8s, "text/plain")});
    struct Exchange {
        std::string path;
        runtime::Duration startsAt;
        runtime::Duration timeout;
        runtime::Duration endsAt;
    };
    const std::vector<Exchange> exchanges = {
        {"/hang", 0s, 30s, 30s},
        {"/hang", 5s, 40s, 45s},
        {"/hang", 5s, 12s, 17s},
        {"/pieces", 6s, 10s, 30s},
    };
    const auto waitsBefore = env.clock().pendingWaits();
    const auto began = env.clock().now();
    std::deque<StartedTask<HttpResponse>> tasks;
    std::vector<std::optional<runtime::Duration>> endedAt(exchanges.size());
    for (auto elapsed = 0s; elapsed <= 50s; elapsed += 1s) {
        for (const auto& exchange : exchanges) {
            if (exchange.startsAt != elapsed)
                continue;
            auto request = get(exchange.path);
            request.timeout = exchange.timeout;
            tasks.push_back(start(request));
            ASSERT_TRUE(env.runUntil([&] { return standIn.requestCount() == tasks.size(); }));
        }
        if (elapsed == 5s) {
            env.settle();
            EXPECT_EQ(env.clock().pendingWaits(), waitsBefore + standIn.pendingDelays() + 1);
        }
        env.fastForwardBy(1s);
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (!endedAt[i] && tasks[i].done())
                endedAt[i] = env.clock().now() - began;
    }
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        const auto& exchange = exchanges[i];
        const auto label = ::testing::Message() << exchange.path << " from "
                                                << std::chrono::duration_cast<std::chrono::seconds>(exchange.startsAt).count()
                                                << " s";
        EXPECT_EQ(endedAt[i], exchange.endsAt) << label;
        if (exchange.path == "/hang")
            EXPECT_EQ(failureOf(tasks[i]), NetworkFailure::timedOut) << label;
        else
            EXPECT_EQ(tasks[i].value().body, "abcd") << label;
    }

    // A quick exchange leaves the wait armed at its bound, guarding nothing: it is no pending wait
    // and no deadline, and time passing it does not touch the exchange that comes next.
    const auto deadlineBefore = env.clock().nextDeadline();
    standIn.script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
    finish(start(get("/health")));
    EXPECT_EQ(env.clock().pendingWaits(), waitsBefore);
    EXPECT_EQ(env.clock().nextDeadline(), deadlineBefore);
    auto request = get("/hang");
    request.timeout = 100s;
    auto later = start(request);
    ASSERT_TRUE(env.runUntil([&] { return standIn.requestCount() == exchanges.size() + 2; }));
    expectTimesOutAfter(later, 100s);
}

// A session that goes while its time-out wait is still pending leaves nothing for the wait to reach.
TEST_F(HttpSessionTests, ASessionThatGoesWithItsTimeOutWaitPendingLeavesNothingBehind)
{
    standIn.script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
    const auto waitsBefore = env.clock().pendingWaits();
    {
        HttpSession gone;
        StartedTask<HttpResponse> task(gone.send(get("/health")));
        finish(task);
        EXPECT_EQ(task.value().status, 200);
    }
    env.settle();
    EXPECT_EQ(env.clock().pendingWaits(), waitsBefore);
    env.fastForwardBy(61s);

    auto task = start(get("/health"));
    finish(task);
    EXPECT_EQ(task.value().status, 200);
}

TEST_F(HttpSessionTests, ConnectionsAreKeptAliveAndReused)
{
    standIn.script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
    for (int i = 0; i < 3; ++i) {
        auto task = start(get("/health"));
        finish(task);
        EXPECT_EQ(task.value().status, 200);
    }
    EXPECT_EQ(standIn.requestCount(), 3u);
    EXPECT_EQ(standIn.connectionCount(), 1u);
}

// What goes on the wire, byte for byte, on a new connection and on a kept one alike: the
// request line, Host and User-Agent unless the caller set them, the caller's fields in order,
// what the hook added, and a Content-Length only where a body or the method calls for one.
TEST_F(HttpSessionTests, RequestsGoOnTheWireExactlyAsDescribedOnNewAndKeptConnections)
{
    struct Case {
        const char* method;
        const char* target;
        HttpHeaders headers;
        std::string body;
        std::string wire;  // "{host}" is the stand-in's host and port
    };
    const std::vector<Case> cases{
        {"GET", "/health", {}, "", "GET /health HTTP/1.1\r\nHost: {host}\r\nUser-Agent: NuvloClient\r\nX-Hook: 1\r\n\r\n"},
        {"GET", "/a%20b/c?x=1&y=%2B", {{"Accept", "application/json"}}, "",
         "GET /a%20b/c?x=1&y=%2B HTTP/1.1\r\nHost: {host}\r\nUser-Agent: NuvloClient\r\nAccept: application/json\r\n"
         "X-Hook: 1\r\n\r\n"},
        {"POST", "/change", {{"Content-Type", "application/json"}, {"X-Two", "a"}, {"X-Two", "b"}}, R"({"ok":true})",
         "POST /change HTTP/1.1\r\nHost: {host}\r\nUser-Agent: NuvloClient\r\nContent-Type: application/json\r\n"
         "X-Two: a\r\nX-Two: b\r\nX-Hook: 1\r\nContent-Length: 11\r\n\r\n{\"ok\":true}"},
        {"POST", "/empty", {}, "", "POST /empty HTTP/1.1\r\nHost: {host}\r\nUser-Agent: NuvloClient\r\nX-Hook: 1\r\nContent-Length: 0\r\n\r\n"},
        {"DELETE", "/item/7", {{"User-Agent", "Caller"}, {"Host", "named.example"}}, "",
         "DELETE /item/7 HTTP/1.1\r\nUser-Agent: Caller\r\nHost: named.example\r\nX-Hook: 1\r\n\r\n"},
        {"PATCH", "/item/7", {}, "x", "PATCH /item/7 HTTP/1.1\r\nHost: {host}\r\nUser-Agent: NuvloClient\r\nX-Hook: 1\r\nContent-Length: 1\r\n\r\nx"},
        {"HEAD", "/health", {}, "", "HEAD /health HTTP/1.1\r\nHost: {host}\r\nUser-Agent: NuvloClient\r\nX-Hook: 1\r\n\r\n"},
    };
    HttpSession hooked([](HttpRequest& hop) { hop.headers.add("X-Hook", "1"); });
    const auto host = "127.0.0.1:" + std::to_string(standIn.port());
    for (const auto& [method, target, headers, body, wire] : cases) {
        standIn.script(method, std::string(target).substr(0, std::string(target).find('?')), {ScriptedAnswer::text(200, "")});
        // The first of each goes on the connection the case before left, the second after it.
        for (int round = 0; round < 2; ++round) {
            auto request = get(target);
            request.method = method;
            request.headers = headers;
            request.body = body;
            StartedTask<HttpResponse> task(hooked.send(request));
            finish(task);
            ASSERT_FALSE(task.failed()) << method << " " << target;
            auto expected = wire;
            if (const auto at = expected.find("{host}"); at != std::string::npos)
                expected.replace(at, 6, host);
            EXPECT_EQ(standIn.requests().back().raw, expected) << method << " " << target << " round " << round;
        }
    }
    EXPECT_EQ(standIn.connectionCount(), 1u);
}

// A session or a runtime that ends under an exchange cancels it: the awaiter sees the
// cancellation, and the stand-in sees the connection go.
TEST_F(HttpSessionTests, AnExchangeInFlightIsCancelledWhenItsSessionOrItsRuntimeEnds)
{
    for (const bool runtimeEnds : {false, true}) {
        StandInBackend backend;
        backend.script("GET", "/hang", {ScriptedAnswer::hanging()});
        auto dropped = std::make_unique<HttpSession>();
        HttpRequest request;
        request.url = backend.url("/hang");
        StartedTask<HttpResponse> task(dropped->send(request));
        ASSERT_TRUE(env.runUntil([&backend] { return backend.requestCount() == 1; }));

        if (runtimeEnds)
            env.runtime().shutdownWorkers();
        else
            dropped.reset();
        env.runUntilIdle();
        if (!runtimeEnds)
            finish(task);

        ASSERT_TRUE(task.done()) << (runtimeEnds ? "runtime" : "session");
        EXPECT_EQ(failureOf(task), NetworkFailure::cancelled) << (runtimeEnds ? "runtime" : "session");
        EXPECT_TRUE(env.runUntil([&backend] { return backend.droppedByClient() == 1; }));
    }
}

// Once its runtime has ended, a session refuses a new exchange as cancelled, and nothing goes out.
TEST_F(HttpSessionTests, AnExchangeAfterItsRuntimeEndedFailsAsCancelledAndSendsNothing)
{
    standIn.script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
    finish(start(get("/health")));
    env.runtime().shutdownWorkers();

    auto task = start(get("/health"));
    env.runUntilIdle();
    ASSERT_TRUE(task.done());
    EXPECT_EQ(failureOf(task), NetworkFailure::cancelled);
    EXPECT_EQ(standIn.requestCount(), 1u);
}

// A caller that gives up on a request sent on a kept connection drops that connection: the next
// request goes on a fresh one and is answered.
TEST_F(HttpSessionTests, ARequestCancelledOnAKeptConnectionDropsItAndTheNextGoesOnAFreshOne)
{
    standIn.script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
    standIn.script("GET", "/hang", {ScriptedAnswer::hanging()});
    finish(start(get("/health")));

    auto task = start(get("/hang"));
    ASSERT_TRUE(env.runUntil([this] { return standIn.pendingDelays() == 1; }));
    EXPECT_EQ(standIn.connectionCount(), 1u);
    task.cancel();
    finish(task);
    EXPECT_EQ(failureOf(task), NetworkFailure::cancelled);
    EXPECT_TRUE(env.runUntil([this] { return standIn.droppedByClient() == 1; }));

    auto next = start(get("/health"));
    finish(next);
    ASSERT_FALSE(next.failed());
    EXPECT_EQ(next.value().status, 200);
    EXPECT_EQ(standIn.connectionCount(), 2u);
}

// A session that outlives a runtime keeps none of its connections: they go as it ends, and the next
// runtime connects afresh.
TEST_F(HttpSessionTests, AKeptConnectionOfAnEndedRuntimeIsClosedWithItAndNeverReused)
{
    standIn.script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
    {
        testing::RuntimeTestEnvironment ended;
        StartedTask<HttpResponse> task(session.send(get("/health")));
        ASSERT_TRUE(ended.runUntil([&task] { return task.done(); }));
        EXPECT_EQ(task.value().status, 200);
    }

    auto task = start(get("/health"));
    finish(task);
    EXPECT_EQ(task.value().status, 200);
    EXPECT_EQ(standIn.connectionCount(), 2u);
}

// The peer closes a kept connection as the request arrives: only a request that may be sent twice
// goes again, once, on a fresh connection.
TEST_F(HttpSessionTests, KeptConnectionClosedByThePeerIsRetriedOnceForIdempotentMethodsOnly)
{
    struct Case {
        std::string method;
        bool retried;
    };
    for (const auto& c : {Case{"GET", true}, Case{"PUT", true}, Case{"DELETE", true}, Case{"POST", false}}) {
        StandInBackend backend;
        backend.script("", "/warm", {ScriptedAnswer::text(200, "warm")});
        backend.script(c.method, "/item", {ScriptedAnswer::dropped(), ScriptedAnswer::text(200, "done")});
        HttpRequest warm;
        warm.url = backend.url("/warm");
        finish(start(warm));

        HttpRequest request;
        request.method = c.method;
        request.url = backend.url("/item");
        auto task = start(request);
        finish(task);

        if (c.retried) {
            ASSERT_FALSE(task.failed()) << c.method;
            EXPECT_EQ(task.value().body, "done") << c.method;
            EXPECT_EQ(backend.connectionCount(), 2u) << c.method;
            EXPECT_EQ(backend.requestCount(), 3u) << c.method;
        } else {
            EXPECT_EQ(failureOf(task), NetworkFailure::connectionLost) << c.method;
            EXPECT_EQ(backend.requestCount(), 2u) << c.method;
        }
    }
}

// A fresh connection that fails is the answer: nothing is sent again.
TEST_F(HttpSessionTests, FreshConnectionClosedByThePeerIsNotRetried)
{
    standIn.script("GET", "/item", {ScriptedAnswer::dropped(), ScriptedAnswer::text(200, "done")});
    auto task = start(get("/item"));
    finish(task);
    EXPECT_EQ(failureOf(task), NetworkFailure::connectionLost);
    EXPECT_EQ(standIn.requestCount(), 1u);
}

TEST_F(HttpSessionTests, RedirectsAreFollowedWithTheHookAppliedAtEveryHop)
{
    StandInBackend foreign;
    standIn.script("POST", "/start", {ScriptedAnswer::redirect(307, "/next")});
    standIn.script("POST", "/next", {ScriptedAnswer::redirect(303, foreign.url("/final?step=3"))});
    foreign.script("GET", "/final", {ScriptedAnswer::text(200, "done")});

    std::vector<std::string> hops;
    const auto backendPrefix = standIn.url("/");
    HttpSession hooked([&hops, backendPrefix](HttpRequest& hop) {
        hops.push_back(hop.url);
        if (hop.url.rfind(backendPrefix, 0) == 0)
            hop.headers.set("X-Nuvlo-Token", "token-for-backend");
    });
    auto request = get("/start");
    request.method = "POST";
    request.body = "payload";
    request.headers.set("X-Caller", "yes");
    StartedTask<HttpResponse> task(hooked.send(request));
    finish(task);

    auto& response = task.value();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "done");
    EXPECT_EQ(response.url, foreign.url("/final?step=3"));
    EXPECT_EQ(hops, (std::vector<std::string>{standIn.url("/start"), standIn.url("/next"), foreign.url("/final?step=3")}));

    auto backendRequests = standIn.requests();
    ASSERT_EQ(backendRequests.size(), 2u);
    for (const auto& hop : backendRequests) {
        EXPECT_EQ(hop.method, "POST");  // 307 keeps method and body
        EXPECT_EQ(hop.body, "payload");
        EXPECT_EQ(hop.headers.get("X-Nuvlo-Token"), "token-for-backend");
        EXPECT_EQ(hop.headers.get("X-Caller"), "yes");
    }
    auto foreignRequests = foreign.requests();
    ASSERT_EQ(foreignRequests.size(), 1u);
    EXPECT_EQ(foreignRequests[0].method, "GET");  // 303 continues as GET without body
    EXPECT_EQ(foreignRequests[0].target, "/final?step=3");
    EXPECT_TRUE(foreignRequests[0].body.empty());
    EXPECT_FALSE(foreignRequests[0].headers.contains("X-Nuvlo-Token"));
    EXPECT_EQ(foreignRequests[0].headers.get("X-Caller"), "yes");
}

// An address that is not what it says fails as an invalid URL before anything goes out: a second
// port or letters after the port (read elsewhere as a path), a port out of range (wrapped by the
// resolver onto another), with a sign or empty, a host that decoding turns into another. The valid
// requests on either side of it each reach their own server.
TEST_F(HttpSessionTests, AnAddressThatIsNotWhatItSaysSendsNothingAndLeavesTheSessionAsItWas)
{
    StandInBackend other;
    const auto port = std::to_string(other.port());
    const auto wrapped = std::to_string(other.port() + 65536);
    const std::vector<std::string> refused{
        "http://127.0.0.1:" + port + ":" + std::to_string(standIn.port()) + "/a?x=1",
        "http://127.0.0.1:" + port + "x/a",
        "http://127.0.0.1:" + port + "x?q=1",
        "http://127.0.0.1:0/a",
        "http://127.0.0.1:65536/a",
        "http://localhost:65536/a",
        "http://127.0.0.1:" + wrapped + "/a",
        "http://localhost:" + wrapped + "/a",
        "http://127.0.0.1:+" + port + "/a",
        "http://127.0.0.1:/a",
        "http://127.0.0.%31:" + port + "/a",
    };
    for (const auto& url : refused) {
        auto before = get("/before");
        before.url = other.url("/before");
        finish(start(before));
        HttpRequest bad;
        bad.url = url;
        auto task = start(bad);
        finish(task);
        EXPECT_EQ(failureOf(task), NetworkFailure::invalidURL) << url;
        auto after = start(get("/after"));
        finish(after);
        EXPECT_FALSE(after.failed()) << url;
    }
    std::vector<std::string> seenByOther, seenByFirst;
    for (const auto& request : other.requests())
        seenByOther.push_back(request.target);
    for (const auto& request : standIn.requests())
        seenByFirst.push_back(request.target);
    EXPECT_EQ(seenByOther, std::vector<std::string>(refused.size(), "/before"));
    EXPECT_EQ(seenByFirst, std::vector<std::string>(refused.size(), "/after"));
}

// A caller's credentials follow redirects within the origin it named (the scheme and host compare
// without case); from the first hop to another host or port on they are gone, even back home.
TEST_F(HttpSessionTests, CallerCredentialsStayWithinTheOriginTheCallerNamed)
{
    StandInBackend other;
    const auto port = std::to_string(standIn.port());
    standIn.script("GET", "/a", {ScriptedAnswer::redirect(302, "/b")});
    standIn.script("GET", "/b", {ScriptedAnswer::redirect(307, "HTTP://127.0.0.1:" + port + "/c")});
    standIn.script("GET", "/c", {ScriptedAnswer::redirect(302, "http://localhost:" + port + "/d")});
    standIn.script("GET", "/d", {ScriptedAnswer::redirect(302, other.url("/e"))});
    other.script("GET", "/e", {ScriptedAnswer::redirect(302, standIn.url("/f"))});
    standIn.script("GET", "/f", {ScriptedAnswer::text(200, "done")});
    auto request = get("/a");
    request.headers.set("Authorization", "Bearer caller");
    request.headers.set("Cookie", "session=1");
    request.headers.set("Proxy-Authorization", "Basic eA==");
    request.headers.set("X-Caller", "yes");
    auto task = start(request);
    finish(task);
    EXPECT_EQ(task.value().body, "done");

    auto hops = standIn.requests();
    const auto elsewhere = other.requests();
    hops.insert(hops.begin() + 4, elsewhere.begin(), elsewhere.end());
    ASSERT_EQ(hops.size(), 6u);
    for (std::size_t i = 0; i < hops.size(); ++i) {
        SCOPED_TRACE(hops[i].path);
        const bool atOrigin = i < 3;
        EXPECT_EQ(hops[i].headers.contains("Authorization"), atOrigin);
        EXPECT_EQ(hops[i].headers.contains("Cookie"), atOrigin);
        EXPECT_EQ(hops[i].headers.contains("Proxy-Authorization"), atOrigin);
        EXPECT_EQ(hops[i].headers.get("X-Caller"), "yes");
    }
}

boost::asio::awaitable<void> collectLines(HttpSession& session, HttpRequest request,
                                          std::shared_ptr<std::vector<std::string>> lines)
{
    auto response = co_await session.streamLines(std::move(request));
    while (auto line = co_await response.lines.next())
        lines->push_back(*line);
}

TEST_F(HttpSessionTests, StreamedLinesArriveOneByOneWhileTheStandInIsStillWriting)
{
    standIn.script("GET", "/logs",
                   {ScriptedAnswer::inPieces({"data: {\"log\":\"a\"}\n", "\nb\r\n", "c"}, 1s, "text/event-stream")});
    auto lines = std::make_shared<std::vector<std::string>>();
    StartedTask<void> task(collectLines(session, get("/logs"), lines));

    ASSERT_TRUE(env.runUntil([&] { return lines->size() == 1 && standIn.pendingDelays() == 1; }));
    EXPECT_EQ(lines->front(), R"(data: {"log":"a"})");
    env.fastForwardBy(1s);
    ASSERT_TRUE(env.runUntil([&] { return lines->size() == 3 && standIn.pendingDelays() == 1; }));
    EXPECT_FALSE(task.done());
    env.fastForwardBy(1s);
    finish(task);

    EXPECT_FALSE(task.failed());
    EXPECT_EQ(*lines, (std::vector<std::string>{R"(data: {"log":"a"})", "", "b", "c"}));
}

TEST_F(HttpSessionTests, StreamedLinesEndAtLineFeedCarriageReturnOrBothAlike)
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases{
        {"LF", {"one\n", "\ntwo\nthr", "ee"}},
        {"CR alone", {"one\r", "\rtwo\rthr", "ee"}},
        {"CRLF split across pieces", {"one\r", "\n\r\ntwo\r", "\nthr", "ee"}},
        {"mixed in one piece", {"one\r\n\ntwo\rthree"}},
    };
    for (const auto& [name, pieces] : cases) {
        standIn.script("GET", "/ends", {ScriptedAnswer::inPieces(pieces, 1s, "text/plain")});
        auto lines = std::make_shared<std::vector<std::string>>();
        StartedTask<void> task(collectLines(session, get("/ends"), lines));
        while (!task.done()) {
            ASSERT_TRUE(env.runUntil([&] { return task.done() || standIn.pendingDelays() == 1; })) << name;
            env.fastForwardBy(1s);
        }
        EXPECT_FALSE(task.failed()) << name;
        EXPECT_EQ(*lines, (std::vector<std::string>{"one", "", "two", "three"})) << name;
    }
}

TEST_F(HttpSessionTests, ALineEndedByCarriageReturnArrivesBeforeTheNextPiece)
{
    standIn.script("GET", "/cr", {ScriptedAnswer::inPieces({"first\r", "\nsecond\r"}, 5s, "text/plain")});
    auto lines = std::make_shared<std::vector<std::string>>();
    StartedTask<void> task(collectLines(session, get("/cr"), lines));

    ASSERT_TRUE(env.runUntil([&] { return lines->size() == 1 && standIn.pendingDelays() == 1; }));
    EXPECT_EQ(lines->front(), "first");
    env.fastForwardBy(5s);
    finish(task);
    EXPECT_EQ(*lines, (std::vector<std::string>{"first", "second"}));
}

TEST_F(HttpSessionTests, StreamedLinesThatKeepArrivingAreNeverCutOffBetweenReads)
{
    standIn.script("GET", "/events", {ScriptedAnswer::inPieces({"1\n", "2\n", "3\n", "4\n", "5\n", "6\n"}, 6s)});
    auto lines = std::make_shared<std::vector<std::string>>();
    auto request = get("/events");
    request.timeout = 10s;
    StartedTask<void> task(collectLines(session, request, lines));
    // Six lines 6 s apart: 30 s in all, never a 10 s gap.
    for (std::size_t seen = 1; seen <= 6; ++seen) {
        ASSERT_TRUE(env.runUntil([&] { return lines->size() == seen; })) << seen;
        env.fastForwardBy(6s);
    }
    finish(task);

    EXPECT_FALSE(task.failed());
    EXPECT_EQ(*lines, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(HttpSessionTests, ConsumerThatStopsListeningDropsTheConnection)
{
    standIn.script("GET", "/logs", {ScriptedAnswer::inPieces({"one\n", "two\n"}, 60s)});
    auto lines = std::make_shared<std::vector<std::string>>();
    StartedTask<void> task(collectLines(session, get("/logs"), lines));
    ASSERT_TRUE(env.runUntil([&] { return lines->size() == 1; }));

    task.cancel();
    finish(task);

    EXPECT_TRUE(env.runUntil([this] { return standIn.droppedByClient() == 1; }));
    EXPECT_EQ(*lines, std::vector<std::string>{"one"});
}

class TemporaryFolder {
public:
    TemporaryFolder()
        : path_(std::filesystem::path(NUVLO_BUILD_DIR) / "test-files" / std::to_string(std::random_device{}()))
    {
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST_F(HttpSessionTests, FileBodyIsSentWhole)
{
    TemporaryFolder folder;
    std::string contents(3 * 1024 * 1024 + 17, '\0');
    std::mt19937 random(7);
    for (auto& byte : contents)
        byte = char(random());
    std::ofstream(folder.path() / "Interview.mp3", std::ios::binary) << contents;
    standIn.script("POST", "/transcribe/file", {ScriptedAnswer::json(201, R"({"text":"hi"})")});

    auto request = get("/transcribe/file");
    request.method = "POST";
    request.bodyFile = (folder.path() / "Interview.mp3").string();
    auto task = start(request);
    finish(task);

    EXPECT_EQ(task.value().status, 201);
    auto recorded = standIn.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].headers.get("Content-Length"), std::to_string(contents.size()));
    EXPECT_TRUE(recorded[0].body == contents);
}

TEST_F(HttpSessionTests, FileThatCannotBeReadFailsBeforeAnythingIsSent)
{
    TemporaryFolder folder;
    for (const auto& unreadable : {folder.path() / "deleted.wav", folder.path()}) {
        auto request = get("/transcribe/file");
        request.method = "POST";
        request.bodyFile = unreadable.string();
        auto task = start(request);
        finish(task);
        EXPECT_EQ(failureOf(task), NetworkFailure::bodyUnreadable) << unreadable;
    }
    EXPECT_EQ(standIn.connectionCount(), 0u);
}

TEST_F(HttpSessionTests, FailuresAreReportedByKind)
{
    std::string closedPort;
    {
        StandInBackend gone;
        closedPort = gone.url("/health");
    }
    standIn.script("GET", "/garbage", {ScriptedAnswer::garbageBytes("NOT HTTP AT ALL\r\n\r\n")});
    standIn.script("GET", "/drop", {ScriptedAnswer::dropped()});
    standIn.script("GET", "/big", {ScriptedAnswer::text(200, std::string(2048, 'x'))});
    standIn.script("GET", "/loop", {ScriptedAnswer::redirect(302, "/loop")});
    standIn.script("GET", "/hang", {ScriptedAnswer::hanging()});

    struct Case {
        std::string url;
        NetworkFailure expected;
        bool cancel = false;
    };
    const std::vector<Case> cases = {
        {closedPort, NetworkFailure::refused},
        {standIn.url("/garbage"), NetworkFailure::badResponse},
        {standIn.url("/drop"), NetworkFailure::connectionLost},
        {standIn.url("/big"), NetworkFailure::tooLarge},
        {standIn.url("/loop"), NetworkFailure::tooManyRedirects},
        {"ftp://127.0.0.1:1/file", NetworkFailure::invalidURL},
        {"https" + standIn.url("/plain").substr(4), NetworkFailure::secureConnectionFailed},
        {standIn.url("/hang"), NetworkFailure::cancelled, true},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = c.url;
        request.maxResponseBytes = 1024;
        auto task = start(request);
        if (c.cancel) {
            ASSERT_TRUE(env.runUntil([this] { return standIn.droppedByClient() == 0 && standIn.pendingDelays() == 1; }));
            task.cancel();
        }
        finish(task);
        EXPECT_EQ(failureOf(task), c.expected) << c.url;
    }
}

} // namespace
} // namespace nuvlo::net
