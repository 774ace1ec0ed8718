#include "Support/StandInBackend/SocketSession.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/write.hpp>

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::awaitable;
using Impl = StandInBackend::Impl;

namespace {

awaitable<void> writeLoop(std::shared_ptr<SocketSession> session)
{
    while (!session->queue.empty() && !session->ended) {
        auto item = std::move(session->queue.front());
        session->queue.pop_front();
        beast::error_code ec;
        if (item.kind == Outgoing::Kind::frame) {
            session->ws.binary(item.binary);
            std::tie(ec, std::ignore) = co_await session->ws.async_write(asio::buffer(item.data), tuple);
        } else if (item.kind == Outgoing::Kind::raw) {
            std::tie(ec, std::ignore) = co_await asio::async_write(session->ws.next_layer(), asio::buffer(item.data), tuple);
        } else if (item.kind == Outgoing::Kind::close) {
            websocket::close_reason reason(static_cast<websocket::close_code>(item.code));
            reason.reason = item.reason;
            std::tie(ec) = co_await session->ws.async_close(reason, tuple);
        } else {
            closeWithoutAWord(*session);
        }
        if (ec)
            session->ended = true;
    }
    session->writing = false;
}

} // namespace

Outgoing outgoingOf(ScriptedFrame frame)
{
    return Outgoing{frame.raw ? Outgoing::Kind::raw : Outgoing::Kind::frame, frame.binary, std::move(frame.data), 1000, {}};
}

void closeWithoutAWord(SocketSession& session)
{
    beast::error_code ignored;
    auto& socket = beast::get_lowest_layer(session.ws).socket();
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    session.ended = true;
}

void enqueue(const std::shared_ptr<SocketSession>& session, Outgoing item)
{
    session->queue.push_back(std::move(item));
    if (session->writing)
        return;
    session->writing = true;
    asio::co_spawn(session->ws.get_executor(), writeLoop(session), asio::detached);
}

awaitable<void> sendFrames(Impl* impl, std::shared_ptr<SocketSession> session, std::vector<ScriptedFrame> frames)
{
    for (auto& frame : frames) {
        if (!co_await impl->pauseFor(frame.delay, nullptr) || session->ended)
            co_return;
        enqueue(session, outgoingOf(std::move(frame)));
    }
}

awaitable<void> playScript(Impl* impl, std::shared_ptr<SocketSession> session, WebSocketScript script)
{
    co_await sendFrames(impl, session, std::move(script.frames));
    if (session->ended)
        co_return;
    if (script.closeCode)
        enqueue(session, Outgoing{Outgoing::Kind::close, false, {}, *script.closeCode, script.closeReason});
    else if (script.dropAfterFrames)
        enqueue(session, Outgoing{Outgoing::Kind::drop, false, {}, 0, {}});
}

void sendToEverySocket(Impl& impl, ScriptedFrame frame)
{
    for (const auto& weak : impl.sessions)
        if (auto session = weak.lock(); session && !session->ended)
            enqueue(session, Outgoing{Outgoing::Kind::frame, frame.binary, frame.data, 1000, {}});
}

void closeEverySocket(Impl& impl, int code, const std::string& reason)
{
    for (const auto& weak : impl.sessions)
        if (auto session = weak.lock(); session && !session->ended)
            enqueue(session, Outgoing{Outgoing::Kind::close, false, {}, code, reason});
}

} // namespace nuvlo::testing
