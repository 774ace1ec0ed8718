// What the API tests script on the stand-in backend, seen through the client's request entry:
// path templates and handlers, preflights, the settings resources, bounded records, listening
// stopped and resumed, dropped connections and WebSocket peers that answer.
#include <gtest/gtest.h>

#include <cerrno>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "Platform/Network/NetworkError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/APIClient/URLEncoding.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::RecordedRequest;
using testing::ScriptedAnswer;

// The error of binding a plain socket (as most programs bind) to the loopback port, or 0.
int bindErrorOnLoopbackPort(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const int error = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

class StandInBackendTests : public testing::BackendClientTest {
protected:
    APIResponse send(std::string method, std::string path, net::HttpHeaders headers = {}, std::optional<std::string> body = {})
    {
        APIRequest request;
        request.method = std::move(method);
        request.path = std::move(path);
        request.headers = std::move(headers);
        request.body = std::move(body);
        request.timeout = 10s;
        request.waitsForBackend = false;
        return run(client().send(std::move(request))).value();
    }

    static boost::json::value parsed(const std::string& text) { return boost::json::parse(text); }
};

TEST_F(StandInBackendTests, PathTemplatesMatchOneSegmentPerPieceAndHandlersAnswerFromTheRequest)
{
    backend->handle("GET", "/meetings/{id}/analyses/{analysis}", [](const RecordedRequest& request) {
        return ScriptedAnswer::json(200, boost::json::serialize(boost::json::object{
                                             {"id", request.parameters.at("id")},
                                             {"analysis", request.parameters.at("analysis")},
                                             {"query", request.target.substr(request.path.size())}}));
    });
    backend->script("GET", "/meetings/fixed/analyses/1", {ScriptedAnswer::json(200, R"({"plain":true})")});
    backend->script("", "/meetings/{id}", {ScriptedAnswer::json(200, "1"), ScriptedAnswer::json(200, "2")});

    const auto computed =
        send("GET", "/meetings/" + URLEncoding::pathSegment("a/b ?c") + "/analyses/7" + URLEncoding::query({{"q", "C++"}}));
    EXPECT_EQ(parsed(computed.body), parsed(R"({"id":"a/b ?c","analysis":"7","query":"?q=C%2B%2B"})"));
    EXPECT_EQ(send("GET", "/meetings/fixed/analyses/1").body, R"({"plain":true})") << "a plain path wins over a template";
    // A scripted sequence on a template, for any method; the last answer repeats.
    EXPECT_EQ(send("DELETE", "/meetings/x").body, "1");
    EXPECT_EQ(send("GET", "/meetings/y").body, "2");
    EXPECT_EQ(send("PUT", "/meetings/z").body, "2");
    // A piece matches exactly one non-empty segment.
    EXPECT_EQ(send("GET", "/meetings/x/analyses").status, 404);
    EXPECT_EQ(send("GET", "/meetings//analyses/7").status, 404);
    EXPECT_EQ(send("GET", "/meetings/x/analyses/7/more").status, 404);

    const auto recorded = requestsTo("/meetings/a%2Fb%20%3Fc/analyses/7");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].parameters.at("id"), "a/b ?c");
}

TEST_F(StandInBackendTests, PreflightIsAnsweredForTheOriginsARouteAllows)
{
    backend->script("PUT", "/files/{id}", {ScriptedAnswer::json(200, "{}")});
    backend->allowCrossOrigin("/files/{id}");
    const net::HttpHeaders preflight = {{"Origin", "null"},
                                        {"Access-Control-Request-Method", "PUT"},
                                        {"Access-Control-Request-Headers", "content-type,x-nuvlo-token"}};

    const auto allowed = send("OPTIONS", "/files/7", preflight);
    EXPECT_EQ(allowed.status, 204);
    EXPECT_EQ(allowed.headers.get("Access-Control-Allow-Origin"), "null");
    EXPECT_EQ(allowed.headers.get("Access-Control-Allow-Methods"), "PUT");
    EXPECT_EQ(allowed.headers.get("Access-Control-Allow-Headers"), "content-type,x-nuvlo-token");
    // The answer to the call itself names the origin too.
    const auto call = send("PUT", "/files/7", {{"Origin", "null"}}, "{}");
    EXPECT_EQ(call.status, 200);
    EXPECT_EQ(call.headers.get("Access-Control-Allow-Origin"), "null");

    struct Refused {
        std::string why;
        std::string path;
        net::HttpHeaders headers;
        bool namesOrigin;  // the origin may call the path, so even the refusal names it
    };
    const std::vector<Refused> refused = {
        {"another origin", "/files/7", {{"Origin", "https://elsewhere.example"}, {"Access-Control-Request-Method", "PUT"}}, false},
        {"a route that allows none", "/other", preflight, false},
        {"no requested method: no preflight", "/files/7", {{"Origin", "null"}}, true},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        const auto answer = send("OPTIONS", c.path, c.headers);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.headers.contains("Access-Control-Allow-Origin"), c.namesOrigin);
    }
    EXPECT_FALSE(send("PUT", "/files/7", {{"Origin", "https://elsewhere.example"}}, "{}").headers.contains(
        "Access-Control-Allow-Origin"));
}

TEST_F(StandInBackendTests, SettingsResourcesAnswerInTheBackendsEnvelopeAndMergeUpdates)
{
    backend->seedSettings("/settings/general", R"({"has_completed_onboarding":false,"date_display_style":"relative"})");
    backend->seedSettings("/settings/hotkeys", R"({"transcribe_audio":{"key":"d"},"agent_task":{"key":"a"}})");

    EXPECT_EQ(parsed(send("GET", "/settings/general").body),
              parsed(R"({"status":"success","settings":{"has_completed_onboarding":false,"date_display_style":"relative"}})"));
    const auto updated = send("PUT", "/settings/general", {{"Content-Type", "application/json"}}, R"({"has_completed_onboarding":true})");
    EXPECT_EQ(updated.status, 200);
    EXPECT_EQ(parsed(updated.body), parsed(R"({"status":"success","updated_settings":)"
                                           R"({"has_completed_onboarding":true,"date_display_style":"relative"},)"
                                           R"("message":"Settings updated successfully"})"));
    EXPECT_EQ(parsed(*backend->settings("/settings/general")),
              parsed(R"({"has_completed_onboarding":true,"date_display_style":"relative"})"));

    // The hot-key table is replaced whole: a binding left out is gone.
    send("PUT", "/settings/hotkeys", {}, R"({"transcribe_audio":{"key":"e"}})");
    EXPECT_EQ(parsed(*backend->settings("/settings/hotkeys")), parsed(R"({"transcribe_audio":{"key":"e"}})"));

    EXPECT_EQ(send("PUT", "/settings/general", {}, "[1]").status, 422);
    EXPECT_EQ(send("PUT", "/settings/general", {}, "{").status, 422);
    EXPECT_EQ(send("GET", "/settings/never").status, 404);
    EXPECT_THROW(backend->seedSettings("/settings/x", "[]"), std::invalid_argument);
    // A scripted route still wins over the kept resource.
    backend->script("GET", "/settings/general", {ScriptedAnswer::json(500, "{}")});
    EXPECT_EQ(send("GET", "/settings/general").status, 500);
}

TEST_F(StandInBackendTests, BoundedRecordKeepsTheRecentRequestsAndCountsThemAll)
{
    backend->keepRecentRecords(3);
    for (int i = 0; i < 5; ++i)
        send("GET", "/health?n=" + std::to_string(i));
    const auto kept = backend->requests();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front().target, "/health?n=2");
    EXPECT_EQ(kept.back().target, "/health?n=4");
    EXPECT_EQ(backend->requestCount(), 5u);
}

TEST_F(StandInBackendTests, StoppedListeningRefusesNewConnectionsAndKeepsThePortUntilResumedOnIt)
{
    const auto port = backend->port();
    backend->stopListening();
    try {
        send("GET", "/health");
        ADD_FAILURE() << "a stopped stand-in answered";
    } catch (const net::NetworkError& error) {
        EXPECT_EQ(error.kind(), net::NetworkFailure::refused) << error.what();
    }
    // Meanwhile the port is still the stand-in's: a parallel test's process cannot take it.
    EXPECT_EQ(bindErrorOnLoopbackPort(port), EADDRINUSE);
    backend->resumeListening();
    EXPECT_EQ(backend->port(), port);
    EXPECT_EQ(send("GET", "/health").status, 200);
}

TEST_F(StandInBackendTests, DroppedConnectionsEndAHangingAnswerAndASocketWithoutACloseFrame)
{
    backend->script("GET", "/slow", {ScriptedAnswer::hanging()});
    testing::WebSocketScript silent;
    silent.echo = false;
    backend->scriptWebSocket("/ws/drop", silent);
    auto socket = net::WebSocketTask::create(backend->wsURL("/ws/drop"));
    run(socket->connect()).value();

    APIRequest request;
    request.path = "/slow";
    request.timeout = 60s;
    request.waitsForBackend = false;
    bool dropped = false;
    const auto dropOnceAsked = [&](runtime::Duration) {
        if (!dropped && backend->requestCount() == 1 && backend->sockets().size() == 1) {
            backend->dropConnections();
            dropped = true;
        }
    };
    const auto start = env.clock().now();
    auto hanging = run(client().send(request), dropOnceAsked);
    const auto cut = hanging.failureAs<net::NetworkError>();
    ASSERT_TRUE(cut) << failure(hanging);
    EXPECT_NE(cut->kind(), net::NetworkFailure::timedOut);
    EXPECT_LT(env.clock().now() - start, 60s);

    auto received = run(socket->receive());
    const auto ended = received.failureAs<net::NetworkError>();
    ASSERT_TRUE(ended) << failure(received);
    EXPECT_EQ(ended->kind(), net::NetworkFailure::connectionLost) << ended->what();
    const auto sockets = backend->sockets();
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_FALSE(sockets[0].open);
    EXPECT_EQ(sockets[0].closeCode, std::nullopt);
}

TEST_F(StandInBackendTests, ScriptedSocketPeerAnswersEveryFrame)
{
    testing::WebSocketScript peer;
    peer.onFrame = [](const testing::RecordedFrame& frame) {
        return std::vector<testing::ScriptedFrame>{{false, "re:" + frame.data, {}}, {true, frame.data, 2s}};
    };
    backend->scriptWebSocket("/ws/peer", peer);
    auto socket = net::WebSocketTask::create(backend->wsURL("/ws/peer"));
    run(socket->connect()).value();
    for (const std::string text : {"one", "two"}) {
        run(socket->sendText(text)).value();
        const auto reply = run(socket->receive()).value();
        EXPECT_EQ(reply.kind, net::WebSocketMessage::Kind::text);
        EXPECT_EQ(reply.data, "re:" + text);
        const auto start = env.clock().now();
        const auto later = run(socket->receive()).value();
        EXPECT_EQ(later.kind, net::WebSocketMessage::Kind::binary);
        EXPECT_EQ(later.data, text);
        EXPECT_GE(env.clock().now() - start, 2s);
    }
    run(socket->close()).value();
    const auto sockets = backend->sockets();
    ASSERT_EQ(sockets.size(), 1u);
    ASSERT_EQ(sockets[0].frames.size(), 2u);
    EXPECT_EQ(sockets[0].frames[1].data, "two");
}

} // namespace
} // namespace nuvlo
