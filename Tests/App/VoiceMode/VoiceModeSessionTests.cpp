// The voice socket against the stand-in: its address and authorisation, hello first, frames
// turned into events and speech, the end reported once and never after close(), and the bound
// on microphone frames in flight.
#include <gtest/gtest.h>

#include "App/VoiceMode/VoiceModeSession.h"
#include "App/VoiceMode/VoiceModeTest.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Support/ProcessQuiescence.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::RecordedFrame;
using testing::ScriptedFrame;
using testing::WebSocketScript;

class VoiceModeSessionTest : public testing::VoiceModeTest {
protected:
    std::shared_ptr<VoiceModeSession> open(VoiceModeSession::Kind kind = VoiceModeSession::Kind::session)
    {
        auto session = std::make_shared<VoiceModeSession>(kind, client(), tasks);
        session->onEvent = [this](const VoiceServerEvent& event) { events.push_back(event); };
        session->onAudio = [this](std::uint32_t id, const std::string& pcm) { audio.emplace_back(id, pcm); };
        session->onClose = [this](int code, const std::string& detail) { closes.emplace_back(code, detail); };
        session->connect(VoiceOutputRoute::headphones);
        waitFor([&] { return !textFrames().empty() || !closes.empty(); });
        return session;
    }
    void scriptFrames(std::vector<ScriptedFrame> frames, std::optional<int> closeCode = std::nullopt, std::string reason = {})
    {
        WebSocketScript script;
        script.echo = false;
        script.frames = std::move(frames);
        script.closeCode = closeCode;
        script.closeReason = std::move(reason);
        backend->scriptWebSocket("/voice-mode/ws", std::move(script));
    }

    std::shared_ptr<runtime::TaskScope> tasks = std::make_shared<runtime::TaskScope>("test");
    std::vector<VoiceServerEvent> events;
    std::vector<std::pair<std::uint32_t, std::string>> audio;
    std::vector<std::pair<int, std::string>> closes;
};

TEST_F(VoiceModeSessionTest, EndpointFollowsTheBaseURL)
{
    EXPECT_EQ(VoiceModeSession::endpointURL("http://localhost:4312", VoiceModeSession::Kind::session),
              "ws://localhost:4312/voice-mode/ws?client=native&mode=session");
    EXPECT_EQ(VoiceModeSession::endpointURL("http://127.0.0.2:9000", VoiceModeSession::Kind::enrollment),
              "ws://127.0.0.2:9000/voice-mode/ws?client=native&mode=enrollment");
    EXPECT_THROW(VoiceModeSession::endpointURL("not a url", VoiceModeSession::Kind::session), net::NetworkError);
}

TEST_F(VoiceModeSessionTest, GreetsWithTheHostTokenAndSortsWhatArrives)
{
    scriptFrames({{true, std::string("\x02\x01\x00\x00\x00\x34\x12", 7)},
                  {true, std::string("\x02\x01\x00\x00\x00\x34", 6)},
                  {true, std::string("\x01\x01\x00\x00\x00\x34\x12", 7)},
                  {false, R"({"type":"dance"})"},
                  {false, "not json"},
                  {false, R"({"type":"speech_end","speech_id":1})"}});
    auto session = open(VoiceModeSession::Kind::enrollment);
    waitFor([&] { return !events.empty(); });
    const auto socket = *lastSocket();
    EXPECT_EQ(socket.upgrade.target, "/voice-mode/ws?client=native&mode=enrollment");
    EXPECT_EQ(socket.upgrade.headers.get("X-Nuvlo-Token"), hostToken);
    EXPECT_EQ(textFrames().front(), R"({"output_route":"headphones","protocol":1,"type":"hello"})");
    EXPECT_EQ(audio, (std::vector<std::pair<std::uint32_t, std::string>>{{1, "\x34\x12"}}));
    EXPECT_EQ(events, (std::vector<VoiceServerEvent>{{VoiceServerEvent::SpeechEnd{1}}}));
    session->send({VoiceClientMessage::Stop{}});
    waitFor([&] { return textFrames().size() == 2; });
    EXPECT_EQ(textFrames().back(), R"({"type":"stop"})");
}

TEST_F(VoiceModeSessionTest, TheEndIsReportedOnceWithTheServersCodeAndReason)
{
    struct Case {
        int code;
        std::string reason;
        std::pair<int, std::string> reported;
    };
    for (const auto& c : std::vector<Case>{{4409, "busy", {4409, "busy"}},
                                           {1000, "", {1000, ""}},
                                           // Not UTF-8: the server's code, without its reason.
                                           {4409, "\xff\xfe", {4409, ""}}}) {
        closes.clear();
        scriptFrames({}, c.code, c.reason);
        auto session = open();
        waitFor([&] { return !closes.empty(); });
        env.settle();
        EXPECT_EQ(closes, (std::vector<std::pair<int, std::string>>{c.reported})) << c.code;
        EXPECT_FALSE(session->hasSocket());
        EXPECT_FALSE(session->socketBox()->audioEnabled());
    }

    closes.clear();
    WebSocketScript refused;
    refused.rejectStatus = 403;
    backend->scriptWebSocket("/voice-mode/ws", refused);
    open();
    waitFor([&] { return !closes.empty(); });
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].first, 0);
    EXPECT_FALSE(closes[0].second.empty());
}

TEST_F(VoiceModeSessionTest, OwnCloseSendsNormalClosureAndReportsNothing)
{
    scriptVoiceSocket(std::nullopt);
    auto session = open();
    session->close();
    session->close();
    waitFor([&] { return lastSocket() && lastSocket()->closeCode; });
    EXPECT_EQ(lastSocket()->closeCode, 1000);
    backend->closeSockets(4400);
    env.settle();
    EXPECT_TRUE(closes.empty());
    session->send({VoiceClientMessage::Stop{}});
    session->socketBox()->setAudioEnabled(true);
    session->socketBox()->sendAudio("\x01");
    env.settle();
    EXPECT_EQ(textFrames().size(), 1u);
}

TEST_F(VoiceModeSessionTest, NoMessageGoesAheadOfTheHello)
{
    // The socket opens on the network thread while the main thread has not yet resumed to greet:
    // a stop sent in between must not reach the backend ahead of the hello, nor the hello after it.
    WebSocketScript script;
    script.echo = false;
    script.acceptAfter = 100ms;
    backend->scriptWebSocket("/voice-mode/ws", std::move(script));
    auto session = std::make_shared<VoiceModeSession>(VoiceModeSession::Kind::session, client(), tasks);
    session->connect(VoiceOutputRoute::headphones);
    env.settle();
    ASSERT_EQ(backend->sockets().size(), 1u);
    // The upgrade is answered and taken on the network thread; the main thread runs nothing.
    const auto answered = env.clock().now() + 100ms;
    while (env.clock().fireNextDueBy(answered)) {
    }
    testing::ProcessQuiescence quiet;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!quiet.holds() && std::chrono::steady_clock::now() < giveUp) {
    }
    session->send({VoiceClientMessage::Stop{}});
    env.settle();
    EXPECT_EQ(textFrames(), (std::vector<std::string>{R"({"output_route":"headphones","protocol":1,"type":"hello"})"}));
    session->send({VoiceClientMessage::Stop{}});
    env.settle();
    EXPECT_EQ(textFrames().back(), R"({"type":"stop"})");
    session->close();
    env.settle();
}

TEST_F(VoiceModeSessionTest, AtMostFiftyFramesAreInFlight)
{
    // A peer that stops reading after hello: big frames fill the connection and never complete.
    WebSocketScript script;
    script.echo = false;
    script.connectionPeer = [](const testing::RecordedRequest&) -> WebSocketScript::ConnectionPeer {
        return [](const RecordedFrame&) { return WebSocketScript::PeerAnswer{{}, true}; };
    };
    backend->scriptWebSocket("/voice-mode/ws", script);
    auto task = net::WebSocketTask::create(backend->wsURL("/voice-mode/ws"));
    run(task->connect()).value();
    task->send(net::WebSocketMessage::Kind::text, std::make_shared<const std::string>("hello"));
    waitFor([&] { return !textFrames().empty(); });
    auto box = std::make_shared<VoiceSocketBox>();
    box->setTask(task);
    const std::string frame(1 << 18, '\x01');
    box->sendAudio(frame);
    env.settle();
    EXPECT_EQ(box->inFlight(), 0) << "audio is off until the backend is ready";
    box->setAudioEnabled(true);
    // Until the connection's buffers are full, some writes complete; then 50 stay unfinished.
    waitFor([&] {
        box->sendAudio(frame);
        return box->inFlight() == VoiceSocketBox::maxInFlight;
    });
    // The kernel may still grow its buffers and let a few writes finish, so the cap is the bound,
    // not an exact count.
    for (int extra = 0; extra < 20; ++extra) {
        box->sendAudio(frame);
        EXPECT_LE(box->inFlight(), VoiceSocketBox::maxInFlight);
    }
    env.settle();
    EXPECT_LE(box->inFlight(), VoiceSocketBox::maxInFlight);
    // The connection goes: every write completes, failed, and nothing is left over.
    backend->dropConnections();
    waitFor([&] { return box->inFlight() == 0; });
}

} // namespace
} // namespace nuvlo
