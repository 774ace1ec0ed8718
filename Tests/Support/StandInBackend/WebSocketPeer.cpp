#include "Support/StandInBackend/WebSocketPeer.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include "Support/StandInBackend/AnswerWriter.h"
#include "Support/StandInBackend/SocketSession.h"

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using tcp = asio::ip::tcp;
using Impl = StandInBackend::Impl;

namespace {

constexpr std::size_t kMessageLimit = std::size_t(256) << 20;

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
        co_await writeStatusOnly(stream, script ? script->rejectStatus : 404);
        co_return;
    }
    auto session = std::make_shared<SocketSession>(std::move(stream));
    configure(session->ws, chosenProtocol(upgrade, script->protocol));
    RecordedSocket socket;
    socket.upgrade = std::move(record);
    auto peer = script->connectionPeer ? script->connectionPeer(socket.upgrade) : WebSocketScript::ConnectionPeer{};
    session->index = impl->recordSocket(std::move(socket));
    co_await impl->pauseFor(script->acceptAfter, nullptr);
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
    const auto id = impl->openConnection([impl, weak = std::weak_ptr(session)] {
        if (auto open = weak.lock()) {
            closeWithoutAWord(*open);
            impl->changeSocket(open->index, [](RecordedSocket& socket) { socket.open = false; });
        }
    });
    asio::co_spawn(impl->context, playScript(impl, session, *script), asio::detached);
    // A silent peer keeps its session, and so the connection, open without reading.
    if (script->silent) {
        impl->silentSessions.push_back(session);
        co_return;
    }
    // A peer that stopped reading keeps the connection open, as a silent one does.
    if (co_await readFrames(impl, session, std::move(*script), std::move(peer))) {
        impl->silentSessions.push_back(session);
        co_return;
    }
    impl->connectionEnded(id);
}

} // namespace nuvlo::testing
