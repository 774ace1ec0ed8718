#include "Platform/Network/WebSocketTask.h"

#include <deque>
#include <mutex>
#include <optional>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "Platform/Network/Endpoint.h"
#include "Platform/Network/ExchangeInterrupter.h"
#include "Platform/Network/NetworkCall.h"
#include "Platform/Network/TcpConnect.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::awaitable;

namespace {

constexpr auto tuple = asio::as_tuple(asio::use_awaitable);

struct PongWaiter {
    bool arrived = false;
    std::exception_ptr failure;
    std::optional<asio::any_completion_handler<void(std::exception_ptr)>> handler;
};

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

} // namespace

// Lives on the network thread; only `messages` (the consumer's end) and `protocol` are touched
// from other threads.
struct WebSocketTask::Impl : std::enable_shared_from_this<Impl> {
    enum class Phase { idle, connecting, open, ended };
    enum class Frame { text, binary, ping, close };

    Impl(std::string url, WebSocketOptions options)
        : url(std::move(url))
        , options(std::move(options))
        , network(runtime::Runtime::current().networkExecutor())
        , clock(runtime::Runtime::current().sharedClock())
        , ws(network)
    {
        auto [stream, continuation] = runtime::AsyncStream<WebSocketMessage>::make();
        messages.emplace(std::move(stream));
        incoming = std::move(continuation);
    }

    std::string url;
    WebSocketOptions options;
    asio::any_io_executor network;
    std::shared_ptr<runtime::Clock> clock;
    websocket::stream<beast::tcp_stream> ws;
    std::shared_ptr<ExchangeInterrupter> interrupter = std::make_shared<ExchangeInterrupter>();
    std::optional<runtime::AsyncStream<WebSocketMessage>> messages;
    std::shared_ptr<runtime::AsyncStream<WebSocketMessage>::Continuation> incoming;
    mutable std::mutex protocolMutex;
    std::string protocol;

    Phase phase = Phase::idle;
    std::exception_ptr ending;
    std::optional<int> closeSent;  // our close frame's code; the close then ends the connection
    bool writing = false;
    std::deque<asio::any_completion_handler<void()>> writeWaiters;
    std::deque<std::shared_ptr<PongWaiter>> pongWaiters;

    void endWith(std::exception_ptr error)
    {
        if (phase == Phase::ended)
            return;
        phase = Phase::ended;
        ending = error;
        interrupter->disarmTimeOut();
        ws.next_layer().close();
        incoming->fail(error);
        for (auto& waiter : std::exchange(pongWaiters, {})) {
            waiter->failure = error;
            if (waiter->handler)
                asio::post(network, [handler = std::move(*waiter->handler), error]() mutable { handler(error); });
        }
    }

    void cancel()
    {
        interrupter->interrupt(NetworkFailure::cancelled);
        endWith(std::make_exception_ptr(makeNetworkError(NetworkFailure::cancelled)));
    }

    void pongArrived()
    {
        if (pongWaiters.empty())
            return;
        auto waiter = pongWaiters.front();
        pongWaiters.pop_front();
        waiter->arrived = true;
        if (waiter->handler)
            asio::post(network, [handler = std::move(*waiter->handler)]() mutable { handler(nullptr); });
    }

    NetworkError readFailure(const beast::error_code& ec) const
    {
        if (auto reason = interrupter->reason())
            return makeNetworkError(*reason);
        if (ec != websocket::error::closed)
            return makeNetworkError(ec);
        return closedWith(ws.reason().code);
    }

    static NetworkError closedWith(int code)
    {
        const auto kind = (code == 1000 || code == 1001) ? NetworkFailure::closedNormally : NetworkFailure::closed;
        return NetworkError(kind, "The WebSocket was closed with code " + std::to_string(code) + ".", code);
    }

    void throwUnlessOpen() const
    {
        if (phase == Phase::ended)
            std::rethrow_exception(ending);
        if (phase != Phase::open)
            throw NetworkError(NetworkFailure::other, "The WebSocket is not connected.");
    }

    void configure()
    {
        ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(),
                                                      false});
        ws.read_message_max(options.maxMessageBytes);
        ws.auto_fragment(false);
        ws.set_option(websocket::stream_base::decorator(
            [headers = options.headers, protocols = joined(options.subprotocols)](websocket::request_type& request) {
                request.set(beast::http::field::user_agent, "NuvloClient");
                for (const auto& [name, value] : headers.fields())
                    request.set(name, value);
                if (!protocols.empty())
                    request.set(beast::http::field::sec_websocket_protocol, protocols);
            }));
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::pong)
                pongArrived();
        });
    }
};

namespace {

using Impl = std::shared_ptr<WebSocketTask::Impl>;

awaitable<void> readLoop(Impl self)
{
    while (true) {
        beast::flat_buffer buffer;
        auto [ec, size] = co_await self->ws.async_read(buffer, tuple);
        if (ec) {
            // After our own close frame, the close ends the connection once the peer answers.
            if (!self->closeSent || self->interrupter->reason())
                self->endWith(std::make_exception_ptr(self->readFailure(ec)));
            co_return;
        }
        auto kind = self->ws.got_text() ? WebSocketMessage::Kind::text : WebSocketMessage::Kind::binary;
        self->incoming->yield(WebSocketMessage{kind, beast::buffers_to_string(buffer.data())});
    }
}

awaitable<void> handshake(Impl self)
{
    auto endpoint = Endpoint::parse(self->url, "ws");
    std::weak_ptr<WebSocketTask::Impl> weak = self;
    self->interrupter->attach([weak] {
        if (auto impl = weak.lock())
            impl->ws.next_layer().close();
    });
    if (self->options.connectTimeout > runtime::Duration::zero())
        self->interrupter->armTimeOut(*self->clock, self->clock->now() + self->options.connectTimeout, self->network);
    co_await connectStream(self->ws.next_layer(), endpoint, self->interrupter);
    self->configure();
    websocket::response_type response;
    auto [ec] = co_await self->ws.async_handshake(response, endpoint.hostHeader, endpoint.target, tuple);
    if (ec && !self->interrupter->reason() && response.result_int() != 0
        && response.result() != beast::http::status::switching_protocols)
        throw NetworkError(NetworkFailure::badResponse, "The WebSocket upgrade was answered with HTTP status "
                                                            + std::to_string(response.result_int()) + ".");
    self->interrupter->check(ec);
    self->interrupter->disarmTimeOut();
    std::lock_guard lock(self->protocolMutex);
    self->protocol = std::string(response[beast::http::field::sec_websocket_protocol]);
}

awaitable<void> openOnNetwork(Impl self)
{
    if (self->phase == WebSocketTask::Impl::Phase::ended)
        std::rethrow_exception(self->ending);
    if (self->phase != WebSocketTask::Impl::Phase::idle)
        throw NetworkError(NetworkFailure::other, "The WebSocket task was already started.");
    self->phase = WebSocketTask::Impl::Phase::connecting;
    try {
        co_await handshake(self);
    } catch (...) {
        self->endWith(std::current_exception());
        throw;
    }
    if (self->phase == WebSocketTask::Impl::Phase::ended)
        std::rethrow_exception(self->ending);
    self->phase = WebSocketTask::Impl::Phase::open;
    asio::co_spawn(self->network, readLoop(self), asio::detached);
}

// The turn to write passes from one writer straight to the next, so writes never overlap.
awaitable<void> takeWriteTurn(Impl self)
{
    if (!self->writing) {
        self->writing = true;
        co_return;
    }
    auto queue = [self](auto handler) { self->writeWaiters.emplace_back(std::move(handler)); };
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(queue, asio::use_awaitable);
}

void releaseWriteTurn(const Impl& self)
{
    if (self->writeWaiters.empty()) {
        self->writing = false;
        return;
    }
    auto next = std::move(self->writeWaiters.front());
    self->writeWaiters.pop_front();
    asio::post(self->network, std::move(next));
}

awaitable<void> writeOnOpenSocket(Impl self, WebSocketTask::Impl::Frame frame, std::string data, int code)
{
    using Frame = WebSocketTask::Impl::Frame;
    self->throwUnlessOpen();
    beast::error_code ec;
    if (frame == Frame::text || frame == Frame::binary) {
        self->ws.text(frame == Frame::text);
        std::tie(ec, std::ignore) = co_await self->ws.async_write(asio::buffer(data), tuple);
    } else if (frame == Frame::ping) {
        std::tie(ec) = co_await self->ws.async_ping({}, tuple);
    } else {
        websocket::close_reason reason(static_cast<websocket::close_code>(code));
        reason.reason = data;
        self->closeSent = code;
        std::tie(ec) = co_await self->ws.async_close(reason, tuple);
        if (!ec) {
            const int answered = self->ws.reason().code;
            self->endWith(std::make_exception_ptr(WebSocketTask::Impl::closedWith(answered ? answered : code)));
            co_return;
        }
        if (self->phase != WebSocketTask::Impl::Phase::ended)
            self->endWith(std::make_exception_ptr(makeNetworkError(ec)));
    }
    if (ec && self->phase == WebSocketTask::Impl::Phase::ended)
        std::rethrow_exception(self->ending);
    self->interrupter->check(ec);
}

awaitable<void> writeFrame(Impl self, WebSocketTask::Impl::Frame frame, std::string data, int code)
{
    co_await takeWriteTurn(self);
    // No RAII guard here: g++ 12 may destroy such coroutine locals twice.
    std::exception_ptr failure;
    try {
        co_await writeOnOpenSocket(self, frame, std::move(data), code);
    } catch (...) {
        failure = std::current_exception();
    }
    releaseWriteTurn(self);
    if (failure)
        std::rethrow_exception(failure);
}

awaitable<void> pingOnNetwork(Impl self)
{
    auto waiter = std::make_shared<PongWaiter>();
    self->pongWaiters.push_back(waiter);
    try {
        co_await writeFrame(self, WebSocketTask::Impl::Frame::ping, {}, 0);
    } catch (...) {
        std::erase(self->pongWaiters, waiter);
        throw;
    }
    auto await = [waiter](auto handler) { waiter->handler.emplace(std::move(handler)); };
    if (!waiter->arrived && !waiter->failure)
        co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(await, asio::use_awaitable);
    if (waiter->failure)
        std::rethrow_exception(waiter->failure);
}

} // namespace

WebSocketTask::WebSocketTask(std::shared_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

std::shared_ptr<WebSocketTask> WebSocketTask::create(std::string url, WebSocketOptions options)
{
    auto impl = std::make_shared<Impl>(std::move(url), std::move(options));
    std::weak_ptr<Impl> weak = impl;
    impl->incoming->onTermination([weak, network = impl->network] {
        asio::post(network, [weak] {
            if (auto impl = weak.lock())
                impl->cancel();
        });
    });
    return std::shared_ptr<WebSocketTask>(new WebSocketTask(std::move(impl)));
}

WebSocketTask::~WebSocketTask() { cancel(); }

awaitable<void> WebSocketTask::connect()
{
    auto impl = impl_;
    // Named, not a temporary: g++ 12 destroys a capturing lambda temporary of a co_await twice.
    std::function<void()> onCancel = [impl] { impl->cancel(); };
    co_await detail::runOnNetwork(impl->network, openOnNetwork(impl), std::move(onCancel));
}

std::string WebSocketTask::protocol() const
{
    std::lock_guard lock(impl_->protocolMutex);
    return impl_->protocol;
}

awaitable<void> WebSocketTask::sendText(std::string text)
{
    co_await detail::runOnNetwork(impl_->network, writeFrame(impl_, Impl::Frame::text, std::move(text), 0));
}

awaitable<void> WebSocketTask::sendBinary(std::string bytes)
{
    co_await detail::runOnNetwork(impl_->network, writeFrame(impl_, Impl::Frame::binary, std::move(bytes), 0));
}

awaitable<void> WebSocketTask::ping() { co_await detail::runOnNetwork(impl_->network, pingOnNetwork(impl_)); }

awaitable<void> WebSocketTask::close(int code, std::string reason)
{
    co_await detail::runOnNetwork(impl_->network, writeFrame(impl_, Impl::Frame::close, std::move(reason), code));
}

awaitable<WebSocketMessage> WebSocketTask::receive()
{
    std::optional<WebSocketMessage> message;
    try {
        message = co_await impl_->messages->next();
    } catch (const boost::system::system_error& error) {
        if (error.code() != asio::error::operation_aborted)
            throw;
        throw makeNetworkError(NetworkFailure::cancelled);
    }
    if (!message)
        throw makeNetworkError(NetworkFailure::connectionLost);
    co_return std::move(*message);
}

void WebSocketTask::cancel()
{
    asio::post(impl_->network, [impl = impl_] { impl->cancel(); });
}

} // namespace nuvlo::net
