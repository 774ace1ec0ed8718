// The state of one WebSocket connection on the network thread. Only `messages` (the consumer's
// end), `unconsumedBytes`, `readingPaused`, `protocol` and the hand-over are touched from other threads.
#pragma once

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "Platform/Network/CloseWatchingStream.h"
#include "Platform/Network/ExchangeInterrupter.h"
#include "Platform/Network/WebSocketOperations.h"
#include "Platform/Runtime/AsyncStream.h"

namespace nuvlo::net {

// A ping waiting for its pong; pongs answer pings in order.
struct PongWaiter {
    bool done = false;
    bool dueWhileReadingPaused = false;
    std::exception_ptr failure;
    std::optional<boost::asio::any_completion_handler<void(std::exception_ptr)>> handler;
    std::shared_ptr<boost::asio::cancellation_signal> timer;
};

// A write waiting for its turn; granted false when its caller gave up first.
struct WriteTurn {
    std::optional<boost::asio::any_completion_handler<void(bool)>> handler;
    // In place of a handler: this many frames of the queue, written one after another in one turn.
    std::size_t frames = 0;
};

// A frame sent without a waiting caller.
struct QueuedFrame {
    bool binary = false;
    std::shared_ptr<const std::string> data;
    WebSocketTask::SendCompletion completion;
};

struct WebSocketTask::Impl : std::enable_shared_from_this<Impl> {
    enum class Phase { idle, connecting, open, ended };

    Impl(std::string url, WebSocketOptions options);

    std::string url;
    WebSocketOptions options;
    boost::asio::any_io_executor network;
    std::shared_ptr<runtime::Clock> clock;
    boost::beast::websocket::stream<CloseWatchingStream> ws;
    std::shared_ptr<ExchangeInterrupter> interrupter;
    std::optional<runtime::AsyncStream<WebSocketMessage>> messages;
    std::shared_ptr<runtime::AsyncStream<WebSocketMessage>::Continuation> incoming;
    mutable std::mutex protocolMutex;
    std::string protocol;

    Phase phase = Phase::idle;
    std::exception_ptr ending;
    std::optional<int> closeSent;  // our close frame's code; the close then ends the connection
    bool endedByOwnClose = false;
    std::shared_ptr<boost::asio::cancellation_signal> closeTimer;
    std::shared_ptr<boost::asio::cancellation_signal> writeStallTimer;

    bool writing = false;
    std::deque<std::shared_ptr<WriteTurn>> writeWaiters;
    // Frames given their place among the writes, from `queueHead` on; the first `runLeft` of them
    // hold the turn now.
    std::vector<QueuedFrame> queuedFrames;
    std::size_t queueHead = 0;
    std::size_t runLeft = 0;

    // Any thread: frames sent and not yet taken by the network thread, in hand-overs of
    // `handOverSizes` frames each, one post each. The last takes more frames while it is open;
    // any other call to the network thread closes it, so no frame passes a call made before it.
    std::mutex handOverMutex;
    std::vector<QueuedFrame> handedFrames;
    std::vector<std::size_t> handOverSizes;
    bool handOverOpen = false;
    std::deque<std::shared_ptr<PongWaiter>> pongWaiters;

    // Read-ahead: bytes received and not yet taken by receive().
    std::atomic<std::size_t> unconsumedBytes{0};
    std::atomic<bool> readingPaused{false};
    std::atomic<bool> resumePosted{false};
    std::optional<boost::asio::any_completion_handler<void()>> resumeReading;
    // Consumer side: messages handed over from the read-ahead since receive() last waited.
    int takenWithoutWaiting = 0;

    void endWith(std::exception_ptr error);
    void cancel();
    void throwUnlessOpen() const;
    void configure();
    // The sub-protocols as the upgrade's Sec-WebSocket-Protocol value; empty when none is offered.
    std::string offeredProtocols() const;
    NetworkError readFailure(const boost::beast::error_code& ec) const;
    static NetworkError closedWith(int code, std::string reason = {});

    void pongArrived();
    void finishPongWait(const std::shared_ptr<PongWaiter>& waiter, std::exception_ptr failure);
    void armPongTimeOut(const std::shared_ptr<PongWaiter>& waiter);
    void armCloseTimeOut(int code);
    // Around each frame's write: one that does not finish within the stall time-out ends the
    // connection as lost.
    void armWriteStall();
    void writeFinished();

    // Consumer side: `bytes` were taken; reading goes on once half the bound is free again.
    void consumed(std::size_t bytes);
    // Network side: true while the read-ahead is full; the caller then waits in waitUntilDrained.
    bool readAheadFull() const;
    void readingResumed();
};

} // namespace nuvlo::net
