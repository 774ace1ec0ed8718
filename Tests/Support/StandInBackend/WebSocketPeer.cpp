#include "Support/StandInBackend/WebSocketPeer.h"

#include <deque>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using tcp = asio::ip::tcp;
using Impl = StandInBackend::Impl;

struct Outgoing {
    enum class Kind { frame, close, drop };
    Kind kind = Kind::frame;
    bool binary = false;
    std::string data;
    int code = 1000;
};

struct SocketSession {
    explicit SocketSession(beast::tcp_stream stream)
        : ws(std::move(stream))
    {
    }

    websocket::stream<beast::tcp_stream> ws;
    std::size_t index = 0;
    std::deque<Outgoing> queue;
    bool writing = false;
    bool ended = false;
};

namespace {

constexpr auto tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kMessageLimit = std::size_t(256) << 20;

void closeWithoutAWord(SocketSession& session)
{
    beast::error_code ignored;
    auto& socket = beast::get_lowest_layer(session.ws).socket();
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    session.ended = true;
}

awaitable<void> writeLoop(std::shared_ptr<SocketSession> session)
{
    while (!session->queue.empty() && !session->ended) {
        auto item = std::move(session->queue.front());
        session->queue.pop_front();
        beast::error_code ec;
        if (item.kind == Outgoing::Kind::frame) {
            session->ws.binary(item.binary);
            std::tie(ec, std::ignore) = co_await session->ws.async_write(asio::buffer(item.data), tuple);
        } else if (item.kind == Outgoing::Kind::close) {
            std::tie(ec) = co_await session->ws.async_close(static_cast<websocket::close_code>(item.code), tuple);
        } else {
            closeWithoutAWord(*session);
        }
        if (ec)
            session->ended = true;
    }
    session->writing = false;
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
        enqueue(session, Outgoing{Outgoing::Kind::frame, frame.binary, std::move(frame.data)});
    }
}

awaitable<void> playScript(Impl* impl, std::shared_ptr<SocketSession> session, WebSocketScript script)
{
    co_await sendFrames(impl, session, std::move(script.frames));
    if (session->ended)
        co_return;
    if (script.closeCode)
        enqueue(session, Outgoing{Outgoing::Kind::close, false, {}, *script.closeCode});
    else if (script.dropAfterFrames)
        enqueue(session, Outgoing{Outgoing::Kind::drop, false, {}, 0});
}

awaitable<void> readFrames(Impl* impl, std::shared_ptr<SocketSession> session, const WebSocketScript& script)
{
    while (true) {
        beast::flat_buffer buffer;
        auto [ec, n] = co_await session->ws.async_read(buffer, tuple);
        if (ec) {
            std::optional<int> code;
            if (ec == websocket::error::closed)
                code = session->ws.reason().code;
            session->ended = true;
            impl->changeSocket(session->index, [code](RecordedSocket& socket) {
                socket.open = false;
                socket.closeCode = code;
            });
            co_return;
        }
        RecordedFrame frame{!session->ws.got_text(), beast::buffers_to_string(buffer.data())};
        impl->recordFrame(session->index, frame);
        if (script.onFrame)
            asio::co_spawn(impl->context, sendFrames(impl, session, script.onFrame(frame)), asio::detached);
        else if (script.echo)
            enqueue(session, Outgoing{Outgoing::Kind::frame, frame.binary, std::move(frame.data)});
    }
}

awaitable<void> refuseUpgrade(beast::tcp_stream& stream, int status)
{
    http::response<http::string_body> response;
    response.version(11);
    response.result(unsigned(status));
    response.keep_alive(false);
    response.prepare_payload();
    co_await http::async_write(stream, response, tuple);
}

// The script's protocol when the client offers it.
std::string chosenProtocol(const http::request<http::string_body>& upgrade, const std::string& wanted)
{
    if (wanted.empty())
        return {};
    for (const auto offered : http::token_list(upgrade[http::field::sec_websocket_protocol]))
        if (offered == wanted)
            return wanted;
    return {};
}

void configure(websocket::stream<beast::tcp_stream>& ws, std::string protocol)
{
    ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(), false});
    ws.read_message_max(kMessageLimit);
    ws.auto_fragment(false);
    ws.set_option(websocket::stream_base::decorator([protocol = std::move(protocol)](websocket::response_type& response) {
        if (!protocol.empty())
            response.set(http::field::sec_websocket_protocol, protocol);
    }));
}

} // namespace

awaitable<void> serveSocket(Impl* impl, beast::tcp_stream stream, http::request<http::string_body> upgrade,
                            RecordedRequest record)
{
    auto script = impl->socketScriptFor(record.path);
    if (!script || script->rejectStatus) {
        co_await refuseUpgrade(stream, script ? script->rejectStatus : 404);
        co_return;
    }
    auto session = std::make_shared<SocketSession>(std::move(stream));
    configure(session->ws, chosenProtocol(upgrade, script->protocol));
    RecordedSocket socket;
    socket.upgrade = std::move(record);
    session->index = impl->recordSocket(std::move(socket));
    auto [ec] = co_await session->ws.async_accept(upgrade, tuple);
    if (ec) {
        impl->changeSocket(session->index, [](RecordedSocket& socket) { socket.open = false; });
        co_return;
    }
    session->ws.control_callback([impl, index = session->index](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::ping)
            impl->changeSocket(index, [](RecordedSocket& socket) { ++socket.pings; });
    });
    std::erase_if(impl->sessions, [](const std::weak_ptr<SocketSession>& old) { return old.expired(); });
    impl->sessions.push_back(session);
    const auto id = impl->openConnection([weak = std::weak_ptr(session)] {
        if (auto open = weak.lock())
            closeWithoutAWord(*open);
    });
    asio::co_spawn(impl->context, playScript(impl, session, *script), asio::detached);
    co_await readFrames(impl, session, *script);
    impl->connectionEnded(id);
}

void sendToEverySocket(Impl& impl, ScriptedFrame frame)
{
    for (const auto& weak : impl.sessions)
        if (auto session = weak.lock(); session && !session->ended)
            enqueue(session, Outgoing{Outgoing::Kind::frame, frame.binary, frame.data});
}

void closeEverySocket(Impl& impl, int code)
{
    for (const auto& weak : impl.sessions)
        if (auto session = weak.lock(); session && !session->ended)
            enqueue(session, Outgoing{Outgoing::Kind::close, false, {}, code});
}

} // namespace nuvlo::testing
