#include "Platform/Network/WebSocketConnection.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/post.hpp>

#include "Platform/Network/TimeOutWatch.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

std::exception_ptr cancelledError() { return std::make_exception_ptr(makeNetworkError(NetworkFailure::cancelled)); }

// Runs `then` on the network thread at `deadline` unless `signal` is emitted first.
template <typename Then>
void waitOnClock(WebSocketTask::Impl& impl, runtime::Duration after, const std::shared_ptr<asio::cancellation_signal>& signal,
                 Then then)
{
    auto onDue = [then = std::move(then), signal](boost::system::error_code ec) mutable {
        if (!ec)
            then();
    };
    impl.clock->asyncWaitUntil(runtime::deadlineAfter(impl.clock->now(), after), impl.network,
                               runtime::WaitHandler(asio::bind_cancellation_slot(signal->slot(), std::move(onDue))));
}

void stopTimer(std::shared_ptr<asio::cancellation_signal>& timer)
{
    if (auto signal = std::exchange(timer, nullptr))
        signal->emit(asio::cancellation_type::all);
}

} // namespace

WebSocketTask::Impl::Impl(std::string url, WebSocketOptions options)
    : url(std::move(url))
    , options(std::move(options))
    , network(runtime::Runtime::current().networkExecutor())
    , clock(runtime::Runtime::current().sharedClock())
    , ws(network)
    , interrupter(std::make_shared<ExchangeInterrupter>(std::make_shared<TimeOutWatch>(clock, network)))
{
    auto [stream, continuation] = runtime::AsyncStream<WebSocketMessage>::make();
    messages.emplace(std::move(stream));
    incoming = std::move(continuation);
}

void WebSocketTask::Impl::endWith(std::exception_ptr error)
{
    if (phase == Phase::ended)
        return;
    phase = Phase::ended;
    ending = error;
    interrupter->stop();
    stopTimer(closeTimer);
    stopTimer(writeStallTimer);
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
    incoming->fail(error);
    for (auto& waiter : std::exchange(pongWaiters, {}))
        finishPongWait(waiter, error);
    if (auto resume = std::exchange(resumeReading, std::nullopt))
        asio::post(network, std::move(*resume));
}

void WebSocketTask::Impl::cancel()
{
    interrupter->interrupt(NetworkFailure::cancelled);
    endWith(cancelledError());
}

void WebSocketTask::Impl::throwUnlessOpen() const
{
    if (phase == Phase::ended)
        std::rethrow_exception(ending);
    if (phase != Phase::open)
        throw NetworkError(NetworkFailure::other, "The WebSocket is not connected.");
}

std::string WebSocketTask::Impl::offeredProtocols() const
{
    std::string text;
    for (const auto& protocol : options.subprotocols)
        text += (text.empty() ? "" : ", ") + protocol;
    return text;
}

void WebSocketTask::Impl::configure()
{
    // Each frame goes out whole as it is written: a live stream of small frames must not wait
    // for the peer's delayed acknowledgement.
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().set_option(asio::ip::tcp::no_delay(true), ignored);
    ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(), false});
    ws.read_message_max(options.maxMessageBytes);
    ws.auto_fragment(false);
    ws.set_option(websocket::stream_base::decorator(
        [headers = options.headers, protocols = offeredProtocols()](websocket::request_type& request) {
            request.set(beast::http::field::user_agent, "NuvloClient");
            for (const auto& [name, value] : headers.fields())
                request.set(name, value);
            if (!protocols.empty())
                request.set(beast::http::field::sec_websocket_protocol, protocols);
        }));
    ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
        // Beast may answer a control frame before it reads on, and that write may wait.
        incoming->flush();
        if (kind == websocket::frame_type::pong)
            pongArrived();
    });
}

NetworkError WebSocketTask::Impl::readFailure(const beast::error_code& ec) const
{
    if (auto reason = interrupter->reason())
        return makeNetworkError(*reason);
    // A close whose reason is not UTF-8 still ends with the server's code, only without the
    // reason. Beast checks the code before the reason, so it is a valid one.
    if (ec == websocket::error::bad_close_payload)
        return closedWith(ws.next_layer().receivedCloseCode().value_or(websocket::close_code::bad_payload));
    if (ec != websocket::error::closed)
        return makeNetworkError(ec);
    const auto& reason = ws.reason().reason;
    return closedWith(ws.reason().code, std::string(reason.data(), reason.size()));
}

NetworkError WebSocketTask::Impl::closedWith(int code, std::string reason)
{
    const auto kind = (code == 1000 || code == 1001) ? NetworkFailure::closedNormally : NetworkFailure::closed;
    return NetworkError(kind, "The WebSocket was closed with code " + std::to_string(code) + ".", code, std::move(reason));
}

void WebSocketTask::Impl::pongArrived()
{
    if (pongWaiters.empty())
        return;
    auto waiter = pongWaiters.front();
    pongWaiters.pop_front();
    finishPongWait(waiter, nullptr);
}

void WebSocketTask::Impl::finishPongWait(const std::shared_ptr<PongWaiter>& waiter, std::exception_ptr failure)
{
    if (waiter->done)
        return;
    waiter->done = true;
    waiter->failure = failure;
    stopTimer(waiter->timer);
    if (auto handler = std::exchange(waiter->handler, std::nullopt))
        asio::post(network, [handler = std::move(*handler), failure]() mutable { std::move(handler)(failure); });
}

void WebSocketTask::Impl::armPongTimeOut(const std::shared_ptr<PongWaiter>& waiter)
{
    if (options.pongTimeout <= runtime::Duration::zero() || waiter->done)
        return;
    stopTimer(waiter->timer);
    waiter->timer = std::make_shared<asio::cancellation_signal>();
    waiter->dueWhileReadingPaused = false;
    std::weak_ptr<Impl> weakSelf = weak_from_this();
    std::weak_ptr<PongWaiter> weakWaiter = waiter;
    waitOnClock(*this, options.pongTimeout, waiter->timer, [weakSelf, weakWaiter] {
        auto self = weakSelf.lock();
        auto waiter = weakWaiter.lock();
        if (!self || !waiter || waiter->done)
            return;
        // A pong cannot be seen while reading waits for the consumer: that is no lost connection.
        if (self->readingPaused) {
            waiter->dueWhileReadingPaused = true;
            return;
        }
        self->endWith(std::make_exception_ptr(
            NetworkError(NetworkFailure::connectionLost, "No pong arrived within the time-out.")));
    });
}

void WebSocketTask::Impl::armCloseTimeOut(int code)
{
    if (options.closeTimeout <= runtime::Duration::zero() || closeTimer)
        return;
    closeTimer = std::make_shared<asio::cancellation_signal>();
    std::weak_ptr<Impl> weakSelf = weak_from_this();
    waitOnClock(*this, options.closeTimeout, closeTimer, [weakSelf, code] {
        if (auto self = weakSelf.lock(); self && self->phase != Phase::ended) {
            self->endedByOwnClose = true;
            self->endWith(std::make_exception_ptr(closedWith(code)));
        }
    });
}

void WebSocketTask::Impl::armWriteStall()
{
    if (options.writeStallTimeout <= runtime::Duration::zero())
        return;
    stopTimer(writeStallTimer);
    writeStallTimer = std::make_shared<asio::cancellation_signal>();
    std::weak_ptr<Impl> weakSelf = weak_from_this();
    waitOnClock(*this, options.writeStallTimeout, writeStallTimer, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->endWith(std::make_exception_ptr(
                NetworkError(NetworkFailure::connectionLost, "The peer stopped taking what was sent.")));
    });
}

void WebSocketTask::Impl::writeFinished() { stopTimer(writeStallTimer); }

void WebSocketTask::Impl::consumed(std::size_t bytes)
{
    const auto left = unconsumedBytes.fetch_sub(bytes) - bytes;
    if (left <= options.receiveBufferBytes / 2 && readingPaused && !resumePosted.exchange(true))
        asio::post(network, [self = shared_from_this()] { self->readingResumed(); });
}

bool WebSocketTask::Impl::readAheadFull() const { return unconsumedBytes > options.receiveBufferBytes; }

void WebSocketTask::Impl::readingResumed()
{
    resumePosted = false;
    auto resume = std::exchange(resumeReading, std::nullopt);
    if (!resume)
        return;
    readingPaused = false;
    for (const auto& waiter : pongWaiters)
        if (waiter->dueWhileReadingPaused)
            armPongTimeOut(waiter);
    asio::post(network, std::move(*resume));
}

namespace detail {

void WebSocketCall::cancel()
{
    cancelled_ = true;
    if (auto action = std::exchange(onCancel_, {}))
        action();
}

void WebSocketCall::throwIfCancelled() const
{
    if (cancelled_)
        throw makeNetworkError(NetworkFailure::cancelled);
}

WebSocketImpl makeWebSocket(std::string url, WebSocketOptions options)
{
    auto impl = std::make_shared<WebSocketTask::Impl>(std::move(url), std::move(options));
    std::weak_ptr<WebSocketTask::Impl> weak = impl;
    impl->incoming->onTermination([weak, network = impl->network] {
        asio::post(network, [weak] {
            if (auto impl = weak.lock())
                impl->cancel();
        });
    });
    return impl;
}

asio::any_io_executor networkOf(const WebSocketImpl& impl) { return impl->network; }

std::size_t unreadBytes(const WebSocketImpl& impl) { return impl->unconsumedBytes; }

void cancelWebSocket(const WebSocketImpl& impl) { impl->cancel(); }

std::string chosenProtocol(const WebSocketImpl& impl)
{
    std::lock_guard lock(impl->protocolMutex);
    return impl->protocol;
}

boost::asio::awaitable<WebSocketMessage> receiveMessage(WebSocketImpl impl)
{
    // Messages read ahead are handed over without a wake-up each; under a flood the consumer still
    // goes through its executor now and then, so other work on it is not starved.
    constexpr int kTakenWithoutWaiting = 64;
    std::optional<WebSocketMessage> message;
    if (impl->takenWithoutWaiting < kTakenWithoutWaiting)
        message = impl->messages->tryNext();
    if (message) {
        ++impl->takenWithoutWaiting;
    } else {
        impl->takenWithoutWaiting = 0;
        try {
            message = co_await impl->messages->next();
        } catch (const boost::system::system_error& error) {
            if (error.code() != asio::error::operation_aborted)
                throw;
            throw makeNetworkError(NetworkFailure::cancelled);
        }
    }
    if (!message)
        throw makeNetworkError(NetworkFailure::connectionLost);
    impl->consumed(message->data.size());
    co_return std::move(*message);
}

} // namespace detail

} // namespace nuvlo::net
