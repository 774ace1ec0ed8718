// The TCP stream under a WebSocket, which shows what it receives to a ServerCloseCode on the way up
// and tells its owner when a read is about to wait for the peer.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <boost/asio/associator.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/handler_continuation_hook.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "Platform/Network/ServerCloseCode.h"

namespace nuvlo::net {

class CloseWatchingStream {
public:
    using executor_type = boost::beast::tcp_stream::executor_type;

    // A read handler that shows the bytes read before it runs.
    template <typename Handler, typename Buffers>
    struct ObservedRead {
        Handler handler;
        Buffers buffers;
        // Shared: a read may complete after its stream is gone, as Beast allows.
        std::shared_ptr<ServerCloseCode> watch;

        void operator()(boost::beast::error_code ec, std::size_t size)
        {
            auto left = size;
            for (auto it = boost::asio::buffer_sequence_begin(buffers); left > 0; ++it) {
                const boost::asio::const_buffer piece = *it;
                const auto used = std::min(left, piece.size());
                watch->observe(std::string_view(static_cast<const char*>(piece.data()), used));
                left -= used;
            }
            std::move(handler)(ec, size);
        }
    };

    explicit CloseWatchingStream(const executor_type& executor) : next_(executor) {}

    executor_type get_executor() noexcept { return next_.get_executor(); }
    boost::beast::tcp_stream& next_layer() noexcept { return next_; }
    // The code of the server's close frame, once one has arrived.
    std::optional<int> receivedCloseCode() const { return watch_->code(); }
    // Runs `action` once, as the first later read finds nothing received and so waits for the peer.
    void beforeWaiting(std::function<void()> action) { beforeWaiting_ = std::move(action); }

    // Straight to the socket: the stream's time-outs are never set here, and its bookkeeping for
    // them would cost on every frame of a live stream.
    template <typename Buffers, typename Token>
    auto async_write_some(const Buffers& buffers, Token&& token)
    {
        return next_.socket().async_write_some(buffers, std::forward<Token>(token));
    }

    template <typename Buffers, typename Token>
    auto async_read_some(const Buffers& buffers, Token&& token)
    {
        return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
            [this](auto handler, const Buffers& buffers) {
                if (beforeWaiting_ && nothingReceived())
                    std::exchange(beforeWaiting_, {})();
                next_.async_read_some(
                    buffers, ObservedRead<std::decay_t<decltype(handler)>, Buffers>{std::move(handler), buffers, watch_});
            },
            token, buffers);
    }

private:
    bool nothingReceived()
    {
        boost::system::error_code ec;
        return next_.socket().available(ec) == 0 || ec;
    }

    boost::beast::tcp_stream next_;
    std::function<void()> beforeWaiting_;
    std::shared_ptr<ServerCloseCode> watch_ = std::make_shared<ServerCloseCode>();
};

template <typename Handler, typename Buffers>
bool asio_handler_is_continuation(CloseWatchingStream::ObservedRead<Handler, Buffers>* read)
{
    return boost_asio_handler_cont_helpers::is_continuation(read->handler);
}

template <typename TeardownHandler>
void async_teardown(boost::beast::role_type role, CloseWatchingStream& stream, TeardownHandler&& handler)
{
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<TeardownHandler>(handler));
}

} // namespace nuvlo::net

// The read keeps its caller's executor, allocator and cancellation slot.
template <template <typename, typename> class Associator, typename Handler, typename Buffers, typename DefaultCandidate>
struct boost::asio::associator<Associator, nuvlo::net::CloseWatchingStream::ObservedRead<Handler, Buffers>, DefaultCandidate>
    : Associator<Handler, DefaultCandidate> {
    using Read = nuvlo::net::CloseWatchingStream::ObservedRead<Handler, Buffers>;

    static typename Associator<Handler, DefaultCandidate>::type get(const Read& read) noexcept
    {
        return Associator<Handler, DefaultCandidate>::get(read.handler);
    }
    static auto get(const Read& read, const DefaultCandidate& candidate) noexcept
        -> decltype(Associator<Handler, DefaultCandidate>::get(read.handler, candidate))
    {
        return Associator<Handler, DefaultCandidate>::get(read.handler, candidate);
    }
};
