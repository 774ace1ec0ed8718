// One WebSocket connection (ws://) to the local backend. Calls are awaitables for any executor;
// the I/O runs on the runtime's network thread. Once open, the task reads ahead of receive(), up
// to a bound, so pongs and close frames are seen even while nobody waits in receive().
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Network/HttpHeaders.h"
#include "Platform/Network/HttpRequest.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::net {

struct WebSocketMessage {
    enum class Kind { text, binary };
    Kind kind = Kind::text;
    std::string data;
};

struct WebSocketOptions {
    HttpHeaders headers;                    // sent with the upgrade request
    std::vector<std::string> subprotocols;  // offered in Sec-WebSocket-Protocol
    // All on the runtime's clock; zero means none.
    runtime::Duration connectTimeout = std::chrono::seconds(60);
    // A ping whose pong does not arrive within this fails, and the connection counts as lost.
    runtime::Duration pongTimeout = std::chrono::seconds(30);
    // A close handshake that has not finished this long after close() drops the connection.
    runtime::Duration closeTimeout = std::chrono::seconds(5);
    std::size_t maxMessageBytes = 64 * kMiB;  // a dictation recording is one binary frame
    // Reading stops while received messages of more than this wait for receive(), and goes on
    // once half of it is taken; meanwhile pongs are not seen, so the pong time-out waits too.
    std::size_t receiveBufferBytes = 4 * kMiB;
    // A frame whose write makes no progress this long ends the connection as lost (a peer that
    // stopped reading); zero means none.
    runtime::Duration writeStallTimeout{};
};

class WebSocketTask {
public:
    // Not connected yet; connect() opens it.
    static std::shared_ptr<WebSocketTask> create(std::string url, WebSocketOptions options = {});
    ~WebSocketTask();
    WebSocketTask(const WebSocketTask&) = delete;
    WebSocketTask& operator=(const WebSocketTask&) = delete;

    // Connects and upgrades; fails with NetworkError. A failed open also fails a pending receive().
    boost::asio::awaitable<void> connect();
    // The sub-protocol the server chose; empty when none.
    std::string protocol() const;

    // Writes go out one at a time, in call order; each completes when its frame is written.
    // Cancelling a write that waits for its turn takes it out of the queue; cancelling one that is
    // being written ends the connection, since a frame cut short cannot be mended.
    boost::asio::awaitable<void> sendText(std::string text);
    boost::asio::awaitable<void> sendBinary(std::string bytes);
    // The same without waiting, from any thread: the frame's place among the writes is fixed when
    // this returns, so calls made in order (under the caller's lock) go out in that order. The
    // bytes are shared, not copied. Frames sent while earlier ones still wait for the network
    // thread reach it with them and are written in the same turn. `completion`, when given, runs
    // on the network thread with the write's failure or null; a frame behind a failed one fails too.
    using SendCompletion = std::function<void(std::exception_ptr)>;
    void send(WebSocketMessage::Kind kind, std::shared_ptr<const std::string> data, SendCompletion completion = {});
    // Completes when the pong arrives; fails when the connection ends first, and ends it as lost
    // when no pong comes within the pong time-out. Cancelling the wait for the pong stops only the
    // wait; cancelling earlier is as for a write.
    boost::asio::awaitable<void> ping();
    // Completes once the connection ended by this close: answered, or dropped at the close
    // time-out. Cancelling drops the connection at once.
    boost::asio::awaitable<void> close(int code = 1000, std::string reason = {});

    // The next message, in order; one waiter at a time. Fails with the connection's end: cancelled,
    // closedNormally (1000, 1001), closed (other codes, see closeCode()), or the transport's failure.
    // Cancelling the wait ends the connection.
    boost::asio::awaitable<WebSocketMessage> receive();

    // Bytes of received messages that receive() has not taken yet. Any thread.
    std::size_t unreadBytes() const;

    // Ends the connection at once; pending and later calls fail with cancelled. Any thread.
    void cancel();

    struct Impl;  // the connection's state on the network thread

private:
    explicit WebSocketTask(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

} // namespace nuvlo::net
