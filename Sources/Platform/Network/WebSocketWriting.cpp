// Sends, pings and closes: one frame written at a time, in call order.
#include <algorithm>
#include <iterator>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Platform/Network/WebSocketConnection.h"
#include "Platform/Network/AwaitTuple.h"

namespace nuvlo::net::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::awaitable;
using Call = std::shared_ptr<WebSocketCall>;

namespace {


// The turn to write passes from one writer straight to the next, so writes never overlap.
awaitable<void> takeWriteTurn(WebSocketImpl self, Call call)
{
    call->throwIfCancelled();
    if (!self->writing) {
        self->writing = true;
        co_return;
    }
    auto turn = std::make_shared<WriteTurn>();
    self->writeWaiters.push_back(turn);
    call->onCancel([weak = std::weak_ptr<WebSocketTask::Impl>(self), turn] {
        auto self = weak.lock();
        if (!self)
            return;
        std::erase(self->writeWaiters, turn);
        if (auto handler = std::exchange(turn->handler, std::nullopt))
            asio::post(self->network, [handler = std::move(*handler)]() mutable { std::move(handler)(false); });
    });
    auto queue = [turn](auto handler) { turn->handler.emplace(std::move(handler)); };
    const bool granted = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(queue, asio::use_awaitable);
    call->onCancel({});
    if (!granted)
        throw makeNetworkError(NetworkFailure::cancelled);
}

void writeRun(const WebSocketImpl& self);

void releaseWriteTurn(const WebSocketImpl& self)
{
    while (!self->writeWaiters.empty()) {
        auto next = std::move(self->writeWaiters.front());
        self->writeWaiters.pop_front();
        if (next->frames > 0) {
            self->runLeft = next->frames;
            writeRun(self);
            return;
        }
        if (auto handler = std::exchange(next->handler, std::nullopt)) {
            asio::post(self->network, [handler = std::move(*handler)]() mutable { std::move(handler)(true); });
            return;
        }
    }
    self->writing = false;
}

void throwAfterWrite(const WebSocketImpl& self, const beast::error_code& ec)
{
    if (ec && self->phase == WebSocketTask::Impl::Phase::ended)
        std::rethrow_exception(self->ending);
    self->interrupter->check(ec);
}

// A frame cut short cannot be mended: cancelling a write in progress ends the connection.
awaitable<void> writeData(WebSocketImpl self, bool binary, std::shared_ptr<const std::string> data, Call call)
{
    self->throwUnlessOpen();
    call->onCancel([self] { self->cancel(); });
    self->ws.binary(binary);
    self->armWriteStall();
    auto [ec, written] = co_await self->ws.async_write(asio::buffer(*data), tuple);
    self->writeFinished();
    call->onCancel({});
    throwAfterWrite(self, ec);
}

awaitable<void> writePing(WebSocketImpl self, Call call)
{
    self->throwUnlessOpen();
    call->onCancel([self] { self->cancel(); });
    auto [ec] = co_await self->ws.async_ping({}, tuple);
    call->onCancel({});
    throwAfterWrite(self, ec);
}

awaitable<void> writeClose(WebSocketImpl self, int code, std::string text)
{
    self->throwUnlessOpen();
    websocket::close_reason reason(static_cast<websocket::close_code>(code));
    reason.reason = std::move(text);
    self->closeSent = code;
    auto [ec] = co_await self->ws.async_close(reason, tuple);
    if (self->phase == WebSocketTask::Impl::Phase::ended)
        co_return;
    self->endedByOwnClose = !ec;
    const int answered = self->ws.reason().code;
    self->endWith(std::make_exception_ptr(ec ? makeNetworkError(ec) : WebSocketTask::Impl::closedWith(answered ? answered : code)));
}

// No RAII guard for the turn: g++ 12 may destroy such coroutine locals twice.
template <typename Write>
awaitable<void> inTurn(WebSocketImpl self, Call call, Write write)
{
    co_await takeWriteTurn(self, call);
    std::exception_ptr failure;
    try {
        co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    releaseWriteTurn(self);
    if (failure)
        std::rethrow_exception(failure);
}

// Takes the frame at the head of the queue off it.
QueuedFrame popQueuedFrame(const WebSocketImpl& self)
{
    auto& queue = self->queuedFrames;
    auto frame = std::move(queue[self->queueHead++]);
    --self->runLeft;
    // The queue's storage is kept: a live stream queues a frame at a time for its whole length.
    if (self->queueHead == queue.size()) {
        queue.clear();
        self->queueHead = 0;
    } else if (self->queueHead * 2 > queue.size()) {
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(self->queueHead));
        self->queueHead = 0;
    }
    return frame;
}

// Writes the frames of the turn's run one after another, each from the completion of the one
// before; when the connection cannot write any more, the rest fail at once.
void writeRun(const WebSocketImpl& self)
{
    while (self->runLeft > 0) {
        std::exception_ptr failure;
        try {
            self->throwUnlessOpen();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            break;
        auto frame = popQueuedFrame(self);
        if (frame.completion)
            frame.completion(failure);
    }
    if (self->runLeft == 0) {
        releaseWriteTurn(self);
        return;
    }
    const auto& frame = self->queuedFrames[self->queueHead];
    self->ws.binary(frame.binary);
    self->armWriteStall();
    // The bytes stay owned by the queued frame until its write completes.
    self->ws.async_write(asio::buffer(*frame.data), [self](const beast::error_code& ec, std::size_t) {
        self->writeFinished();
        std::exception_ptr failure;
        try {
            throwAfterWrite(self, ec);
        } catch (...) {
            failure = std::current_exception();
        }
        // Reported before the run goes on, so that the frames behind, when they fail, report after it.
        auto frame = popQueuedFrame(self);
        if (frame.completion)
            frame.completion(failure);
        writeRun(self);
    });
}

// Network thread: the next hand-over's frames take their place behind the writes already waiting.
void takeHandOver(const WebSocketImpl& self)
{
    std::size_t count = 0;
    {
        std::lock_guard lock(self->handOverMutex);
        auto& handed = self->handedFrames;
        count = self->handOverSizes.front();
        self->handOverSizes.erase(self->handOverSizes.begin());
        if (self->handOverSizes.empty())
            self->handOverOpen = false;
        const auto taken = handed.begin() + std::ptrdiff_t(count);
        self->queuedFrames.insert(self->queuedFrames.end(), std::make_move_iterator(handed.begin()),
                                  std::make_move_iterator(taken));
        handed.erase(handed.begin(), taken);
    }
    if (!self->writing) {
        self->writing = true;
        self->runLeft = count;
        writeRun(self);
    } else if (self->writeWaiters.empty() && self->runLeft > 0) {
        self->runLeft += count;
    } else if (!self->writeWaiters.empty() && self->writeWaiters.back()->frames > 0) {
        self->writeWaiters.back()->frames += count;
    } else {
        auto turn = std::make_shared<WriteTurn>();
        turn->frames = count;
        self->writeWaiters.push_back(std::move(turn));
    }
}

} // namespace

awaitable<void> sendOnNetwork(WebSocketImpl self, bool binary, std::shared_ptr<const std::string> data, Call call)
{
    auto write = [self, binary, &data, call] { return writeData(self, binary, std::move(data), call); };
    co_await inTurn(self, call, write);
}

void sendWithoutWaiting(const WebSocketImpl& self, bool binary, std::shared_ptr<const std::string> data,
                        WebSocketTask::SendCompletion completion)
{
    // Frames sent while a hand-over waits for the network thread go with it: one post for them all.
    std::lock_guard lock(self->handOverMutex);
    self->handedFrames.push_back(QueuedFrame{binary, std::move(data), std::move(completion)});
    if (self->handOverOpen) {
        ++self->handOverSizes.back();
        return;
    }
    self->handOverOpen = true;
    self->handOverSizes.push_back(1);
    asio::post(self->network, [self] { takeHandOver(self); });
}

void closeHandOver(const WebSocketImpl& self)
{
    std::lock_guard lock(self->handOverMutex);
    self->handOverOpen = false;
}

awaitable<void> pingOnNetwork(WebSocketImpl self, Call call)
{
    auto waiter = std::make_shared<PongWaiter>();
    self->pongWaiters.push_back(waiter);
    auto write = [self, call] { return writePing(self, call); };
    try {
        co_await inTurn(self, call, write);
    } catch (...) {
        std::erase(self->pongWaiters, waiter);
        throw;
    }
    if (!waiter->done) {
        // Giving up the wait leaves the waiter in line, so the late pong still answers this ping.
        call->onCancel([weak = std::weak_ptr<WebSocketTask::Impl>(self), waiter] {
            if (auto self = weak.lock())
                self->finishPongWait(waiter, std::make_exception_ptr(makeNetworkError(NetworkFailure::cancelled)));
        });
        self->armPongTimeOut(waiter);
        auto await = [waiter](auto handler) { waiter->handler.emplace(std::move(handler)); };
        std::exception_ptr failure;
        try {
            co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(await,
                                                                                                    asio::use_awaitable);
        } catch (...) {
            failure = std::current_exception();
        }
        call->onCancel({});
        if (failure)
            std::rethrow_exception(failure);
    } else if (waiter->failure) {
        std::rethrow_exception(waiter->failure);
    }
}

awaitable<void> closeOnNetwork(WebSocketImpl self, int code, std::string reason, Call call)
{
    if (self->phase == WebSocketTask::Impl::Phase::open)
        self->armCloseTimeOut(code);
    // Cancelling a close, waiting for its turn or not, drops the connection.
    std::exception_ptr failure;
    try {
        call->throwIfCancelled();
        co_await takeWriteTurn(self, call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        self->cancel();
        std::rethrow_exception(failure);
    }
    call->onCancel([self] { self->cancel(); });
    try {
        co_await writeClose(self, code, std::move(reason));
    } catch (...) {
        failure = std::current_exception();
    }
    call->onCancel({});
    releaseWriteTurn(self);
    if (call->cancelled())
        throw makeNetworkError(NetworkFailure::cancelled);
    if (failure && !self->endedByOwnClose)
        std::rethrow_exception(failure);
    if (!self->endedByOwnClose && self->phase == WebSocketTask::Impl::Phase::ended)
        std::rethrow_exception(self->ending);
}

} // namespace nuvlo::net::detail
