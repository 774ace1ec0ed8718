// The stand-in's HTTP side: accepting connections and reading their requests.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "Support/StandInBackend/AnswerWriter.h"
#include "Support/StandInBackend/WebSocketPeer.h"

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;
using tcp = asio::ip::tcp;
using Impl = StandInBackend::Impl;

namespace {

constexpr std::size_t kBodyLimit = std::size_t(256) << 20;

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

awaitable<bool> readRequest(Impl* impl, std::size_t receipt, beast::tcp_stream& stream, beast::flat_buffer& buffer,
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
            impl->receive(receipt, {static_cast<const char*>(buffer.data().data()) + buffer.size() - n, n});
        }
    }
    co_return true;
}

// `connection` is the id the connection is kept under while it serves HTTP.
awaitable<void> serveRequests(Impl* impl, std::shared_ptr<beast::tcp_stream> stream, std::size_t connection)
{
    const auto receipt = impl->openReceipt();
    beast::flat_buffer buffer;
    while (true) {
        http::request_parser<http::string_body> parser;
        parser.eager(true);
        parser.body_limit(kBodyLimit);
        parser.header_limit(64 * 1024);
        std::string raw;
        if (!co_await readRequest(impl, receipt, *stream, buffer, parser, raw))
            co_return;
        auto message = parser.release();
        auto request = recordOf(message, std::move(raw));
        if (beast::websocket::is_upgrade(message)) {
            impl->connectionEnded(connection); // the socket's session keeps it from here on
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
    co_await serveRequests(impl, stream, id);
    impl->connectionEnded(id);
}

} // namespace

awaitable<void> acceptLoop(Impl* impl)
{
    while (true) {
        auto [ec, socket] = co_await impl->acceptor.async_accept(tuple);
        if (ec)
            co_return;
        // A piece written while the last is unacknowledged would otherwise wait for the
        // client's delayed acknowledgement: real time that settling cannot see.
        boost::system::error_code ignored;
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        {
            std::lock_guard lock(impl->mutex);
            ++impl->connections;
        }
        asio::co_spawn(impl->context, serve(impl, std::move(socket)), asio::detached);
    }
}

} // namespace nuvlo::testing
