// One WebSocket connection of the stand-in and what it does: frames written one at a time in
// order, frames read and recorded. Private to the stand-in; each part sits in its own file so
// that no file instantiates all of Beast's WebSocket operations.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "Support/StandInBackend/StandInServer.h"

namespace nuvlo::testing {

struct Outgoing {
    enum class Kind { frame, close, drop, raw };
    Kind kind = Kind::frame;
    bool binary = false;
    std::string data;  // of a frame, or the raw bytes
    int code = 1000;
    std::string reason;  // of a close frame: raw bytes, UTF-8 or not
};

struct SocketSession {
    explicit SocketSession(boost::beast::tcp_stream stream)
        : ws(std::move(stream))
    {
    }

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws;
    std::size_t index = 0;  // of its record
    std::deque<Outgoing> queue;
    bool writing = false;
    bool ended = false;
};

// What goes out for a scripted frame.
Outgoing outgoingOf(ScriptedFrame frame);
// Queued after what is already queued.
void enqueue(const std::shared_ptr<SocketSession>& session, Outgoing item);
// The TCP connection closed at once, no close frame.
void closeWithoutAWord(SocketSession& session);
// Each frame after its delay, until the session ends.
boost::asio::awaitable<void> sendFrames(StandInBackend::Impl* impl, std::shared_ptr<SocketSession> session,
                                        std::vector<ScriptedFrame> frames);
// The script's frames, then its close frame or dropped connection.
boost::asio::awaitable<void> playScript(StandInBackend::Impl* impl, std::shared_ptr<SocketSession> session,
                                        WebSocketScript script);
// Records every frame and answers it (the connection's peer, the script's handler, or an echo)
// until the socket ends; true when the peer stopped reading instead.
boost::asio::awaitable<bool> readFrames(StandInBackend::Impl* impl, std::shared_ptr<SocketSession> session,
                                        WebSocketScript script, WebSocketScript::ConnectionPeer peer);

} // namespace nuvlo::testing
