#include "Platform/Network/WebSocketReading.h"
#include "Platform/Network/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include "Platform/Network/WebSocketConnection.h"

namespace nuvlo::net::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::awaitable;
using Phase = WebSocketTask::Impl::Phase;

namespace {

// A buffer that grew for one large message is given back rather than kept for the connection's life.
constexpr std::size_t kKeptBufferBytes = 1 << 20;

// The consumer has fallen behind: wait until it took half of the read-ahead, or the connection ended.
awaitable<void> waitUntilDrained(WebSocketImpl self)
{
    self->incoming->flush();
    self->readingPaused = true;
    // Published before the count is looked at again, so a consumer that drained meanwhile is seen.
    if (!self->readAheadFull()) {
        self->readingPaused = false;
        co_return;
    }
    auto park = [self](auto handler) { self->resumeReading.emplace(std::move(handler)); };
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(park, asio::use_awaitable);
}

awaitable<void> readLoop(WebSocketImpl self)
{
    beast::flat_buffer buffer;
    while (self->phase != Phase::ended) {
        if (self->readAheadFull()) {
            co_await waitUntilDrained(self);
            continue;
        }
        buffer.clear();
        if (buffer.capacity() > kKeptBufferBytes)
            buffer.shrink_to_fit();
        auto [ec, size] = co_await self->ws.async_read(buffer, tuple);
        if (ec) {
            self->incoming->flush();
            // After our own close frame, the close ends the connection once the peer answers.
            if (!self->closeSent || self->interrupter->reason())
                self->endWith(std::make_exception_ptr(self->readFailure(ec)));
            co_return;
        }
        const auto kind = self->ws.got_text() ? WebSocketMessage::Kind::text : WebSocketMessage::Kind::binary;
        const auto data = buffer.cdata();
        // Counted before it is handed over, so the consumer never gives back more than was counted.
        self->unconsumedBytes += data.size();
        // Messages already on the socket are handed over together: the consumer is woken once,
        // when a read would wait for the peer, not once per message.
        self->incoming->hold(WebSocketMessage{kind, std::string(static_cast<const char*>(data.data()), data.size())});
        self->ws.next_layer().beforeWaiting([impl = self.get()] { impl->incoming->flush(); });
    }
}

} // namespace

void startReading(WebSocketImpl impl)
{
    auto network = impl->network;
    asio::co_spawn(network, readLoop(std::move(impl)), asio::detached);
}

} // namespace nuvlo::net::detail
