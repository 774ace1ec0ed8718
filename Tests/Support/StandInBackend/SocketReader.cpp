#include "Support/StandInBackend/SocketSession.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

asio::awaitable<bool> readFrames(StandInBackend::Impl* impl, std::shared_ptr<SocketSession> session,
                                 WebSocketScript script, WebSocketScript::ConnectionPeer peer)
{
    while (true) {
        beast::flat_buffer buffer;
        auto [ec, n] = co_await session->ws.async_read(buffer, asio::as_tuple(asio::use_awaitable));
        if (ec) {
            std::optional<int> code;
            if (ec == websocket::error::closed)
                code = session->ws.reason().code;
            session->ended = true;
            impl->changeSocket(session->index, [code](RecordedSocket& socket) {
                socket.open = false;
                socket.closeCode = code;
            });
            co_return false;
        }
        RecordedFrame frame{!session->ws.got_text(), beast::buffers_to_string(buffer.data())};
        impl->recordFrame(session->index, frame);
        if (peer) {
            auto answer = peer(frame);
            if (answer.drop) {
                for (auto& reply : answer.frames)
                    enqueue(session, outgoingOf(std::move(reply)));
                enqueue(session, Outgoing{Outgoing::Kind::drop, false, {}, 0, {}});
                continue;
            }
            if (!answer.frames.empty())
                asio::co_spawn(impl->context, sendFrames(impl, session, std::move(answer.frames)), asio::detached);
            if (answer.stopReading)
                co_return true;
        } else if (script.onFrame)
            asio::co_spawn(impl->context, sendFrames(impl, session, script.onFrame(frame)), asio::detached);
        else if (script.echo)
            enqueue(session, Outgoing{Outgoing::Kind::frame, frame.binary, std::move(frame.data), 1000, {}});
    }
}

} // namespace nuvlo::testing
