// The stand-in's HTTP side: accepting connections, reading requests and writing scripted answers.
#include <array>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "Support/StandInBackend/WebSocketPeer.h"

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;
using tcp = asio::ip::tcp;
using Impl = StandInBackend::Impl;

namespace {

constexpr auto tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kBodyLimit = std::size_t(256) << 20;
// A hang lasts until the client goes away; this only bounds the clock wait behind it.
constexpr auto kHangBound = std::chrono::hours(24 * 365);

RecordedRequest recordOf(const http::request<http::string_body>& message, std::string raw)
{
    RecordedRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    request.path = request.target.substr(0, request.target.find('?'));
    for (const auto& field : message)
        request.headers.add(std::string(field.name_string()), std::string(field.value()));
    request.body = message.body();
    request.raw = std::move(raw);
    return request;
}

awaitable<bool> readRequest(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                            http::request_parser<http::string_body>& parser, std::string& raw)
{
    while (!parser.is_done()) {
        bool needMore = buffer.size() == 0;
        if (!needMore) {
            beast::error_code ec;
            auto used = parser.put(buffer.data(), ec);
            raw.append(static_cast<const char*>(buffer.data().data()), used);
            buffer.consume(used);
            if (ec == http::error::need_more)
                needMore = true;
            else if (ec)
                co_return false;
        }
        if (needMore && !parser.is_done()) {
            auto [ec, n] = co_await stream.async_read_some(buffer.prepare(64 * 1024), tuple);
            if (ec)
                co_return false;
            buffer.commit(n);
        }
    }
    co_return true;
}

awaitable<void> watchPeer(std::shared_ptr<beast::tcp_stream> stream, std::shared_ptr<PeerWatch> watch)
{
    std::array<char, 4096> sink{};
    while (true) {
        auto [ec, n] = co_await stream->async_read_some(asio::buffer(sink), tuple);
        if (ec)
            break;
    }
    watch->gone = true;
    if (auto pause = watch->pause.lock())
        pause->signal.emit(asio::cancellation_type::all);
}

template <typename Message>
void applyHead(Message& message, const ScriptedAnswer& answer)
{
    message.version(11);
    message.result(unsigned(answer.status));
    for (const auto& [name, value] : answer.headers.fields())
        message.set(name, value);
}

awaitable<void> writePieces(Impl* impl, std::shared_ptr<beast::tcp_stream> stream, const ScriptedAnswer& answer,
                            std::shared_ptr<PeerWatch> watch)
{
    http::response<http::empty_body> head;
    applyHead(head, answer);
    head.chunked(true);
    head.keep_alive(false);
    http::response_serializer<http::empty_body> serializer(head);
    auto [headError, headBytes] = co_await http::async_write_header(*stream, serializer, tuple);
    bool whole = !headError;
    for (std::size_t i = 0; whole && i < answer.pieces.size(); ++i) {
        whole = i == 0 || co_await impl->pauseFor(answer.pieceDelay, watch);
        if (whole) {
            auto [ec, n] = co_await asio::async_write(*stream, http::make_chunk(asio::buffer(answer.pieces[i])), tuple);
            whole = !ec;
        }
    }
    if (!whole) {
        impl->countDropped();
        co_return;
    }
    co_await asio::async_write(*stream, http::make_chunk_last(), tuple);
}

// Writes the answer; true when the connection can carry the next request.
awaitable<bool> perform(Impl* impl, std::shared_ptr<beast::tcp_stream> stream, const ScriptedAnswer& answer,
                        bool keepAlive)
{
    using Mode = ScriptedAnswer::Mode;
    const bool waits = answer.delay > runtime::Duration::zero() || answer.mode == Mode::hang || !answer.pieces.empty();
    std::shared_ptr<PeerWatch> watch;
    if (waits) {
        watch = std::make_shared<PeerWatch>();
        asio::co_spawn(impl->context, watchPeer(stream, watch), asio::detached);
    }
    if (!co_await impl->pauseFor(answer.delay, watch)) {
        impl->countDropped();
        co_return false;
    }
    switch (answer.mode) {
    case Mode::hang:
        co_await impl->pauseFor(kHangBound, watch);
        impl->countDropped();
        co_return false;
    case Mode::drop:
        co_return false;
    case Mode::garbage:
        co_await asio::async_write(*stream, asio::buffer(answer.garbage), tuple);
        co_return false;
    case Mode::answer:
        break;
    }
    if (!answer.pieces.empty()) {
        co_await writePieces(impl, stream, answer, watch);
        co_return false;
    }
    http::response<http::string_body> response;
    applyHead(response, answer);
    response.body() = answer.body;
    response.keep_alive(keepAlive && !waits);
    response.prepare_payload();
    auto [ec, n] = co_await http::async_write(*stream, response, tuple);
    co_return !ec && keepAlive && !waits;
}

awaitable<void> serveRequests(Impl* impl, std::shared_ptr<beast::tcp_stream> stream)
{
    beast::flat_buffer buffer;
    while (true) {
        http::request_parser<http::string_body> parser;
        parser.eager(true);
        parser.body_limit(kBodyLimit);
        parser.header_limit(64 * 1024);
        std::string raw;
        if (!co_await readRequest(*stream, buffer, parser, raw))
            co_return;
        auto message = parser.release();
        auto request = recordOf(message, std::move(raw));
        if (beast::websocket::is_upgrade(message)) {
            co_await serveSocket(impl, std::move(*stream), std::move(message), std::move(request));
            co_return;
        }
        auto answer = impl->answerFor(request);
        impl->record(std::move(request));
        const bool keepOpen = co_await perform(impl, stream, answer, message.keep_alive());
        if (answer.then)
            answer.then();
        if (!keepOpen) {
            stream->close();
            co_return;
        }
    }
}

awaitable<void> serve(Impl* impl, tcp::socket socket)
{
    auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
    const auto id = impl->openConnection([weak = std::weak_ptr(stream)] {
        if (auto open = weak.lock()) {
            boost::system::error_code ignored;
            open->socket().shutdown(tcp::socket::shutdown_both, ignored);
            open->socket().close(ignored);
        }
    });
    co_await serveRequests(impl, stream);
    impl->connectionEnded(id);
}

} // namespace

awaitable<void> acceptLoop(Impl* impl)
{
    while (true) {
        auto [ec, socket] = co_await impl->acceptor.async_accept(tuple);
        if (ec)
            co_return;
        {
            std::lock_guard lock(impl->mutex);
            ++impl->connections;
        }
        asio::co_spawn(impl->context, serve(impl, std::move(socket)), asio::detached);
    }
}

} // namespace nuvlo::testing
