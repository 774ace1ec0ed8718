// Opening: connect and upgrade, bounded by the connect time-out, then reading starts.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Platform/Network/Endpoint.h"
#include "Platform/Network/AwaitTuple.h"
#include "Platform/Network/HeaderFieldRule.h"
#include "Platform/Network/TcpConnect.h"
#include "Platform/Network/WebSocketConnection.h"
#include "Platform/Network/WebSocketReading.h"

namespace nuvlo::net::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::awaitable;
using Phase = WebSocketTask::Impl::Phase;

namespace {

awaitable<void> handshake(WebSocketImpl self)
{
    auto endpoint = Endpoint::parse(self->url, "ws");
    requireWritableFields(self->options.headers);
    requireWritableField("Sec-WebSocket-Protocol", self->offeredProtocols());
    std::weak_ptr<WebSocketTask::Impl> weak = self;
    self->interrupter->attach([weak] {
        if (auto impl = weak.lock()) {
            beast::error_code ignored;
            beast::get_lowest_layer(impl->ws).socket().close(ignored);
        }
    });
    self->interrupter->start({.exchange = self->options.connectTimeout});
    co_await connectStream(beast::get_lowest_layer(self->ws), endpoint, self->interrupter);
    self->configure();
    beast::websocket::response_type response;
    auto [ec] = co_await self->ws.async_handshake(response, endpoint.hostHeader, endpoint.target, tuple);
    if (ec && !self->interrupter->reason() && response.result_int() != 0
        && response.result() != beast::http::status::switching_protocols)
        throw NetworkError(NetworkFailure::badResponse, "The WebSocket upgrade was answered with HTTP status "
                                                            + std::to_string(response.result_int()) + ".");
    self->interrupter->check(ec);
    self->interrupter->stop();
    std::lock_guard lock(self->protocolMutex);
    self->protocol = std::string(response[beast::http::field::sec_websocket_protocol]);
}

} // namespace

awaitable<void> openOnNetwork(WebSocketImpl self)
{
    if (self->phase == Phase::ended)
        std::rethrow_exception(self->ending);
    if (self->phase != Phase::idle)
        throw NetworkError(NetworkFailure::other, "The WebSocket task was already started.");
    self->phase = Phase::connecting;
    try {
        co_await handshake(self);
    } catch (...) {
        self->endWith(std::current_exception());
        throw;
    }
    if (self->phase == Phase::ended)
        std::rethrow_exception(self->ending);
    self->phase = Phase::open;
    startReading(self);
}

} // namespace nuvlo::net::detail
