// One HTTP/1.1 connection of the session and the steps of an exchange on it. Every step moves
// bytes a piece at a time and tells the interrupter, so the between-reads time-out sees progress.
// Network thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "Platform/Network/Endpoint.h"
#include "Platform/Network/ExchangeInterrupter.h"
#include "Platform/Network/HttpRequest.h"

namespace nuvlo::net {

class HttpConnection {
public:
    using Parser = boost::beast::http::response_parser<boost::beast::http::buffer_body>;

    HttpConnection(const boost::asio::any_io_executor& executor, std::string poolKey);
    ~HttpConnection();

    // Once connected, for https: TLS over the stream, with the host's name sent (SNI, unless it
    // is an address) and checked against the peer's certificate.
    boost::asio::awaitable<void> startTls(boost::asio::ssl::context& context, const std::string& host,
                                          ExchangeInterrupter& interrupter);

    // Writes the request line, headers and body of `hop`.
    boost::asio::awaitable<void> writeRequest(const HttpRequest& hop, const Endpoint& endpoint,
                                              ExchangeInterrupter& interrupter);
    // Reads the next response's head; its body is then read by readBody.
    boost::asio::awaitable<void> readHead(bool headRequest, std::uint64_t bodyLimit, ExchangeInterrupter& interrupter);
    // Reads the rest of the body, handing each piece to `sink` as it arrives.
    boost::asio::awaitable<void> readBody(const std::function<void(std::string_view)>& sink,
                                          ExchangeInterrupter& interrupter);
    // Hands `sink` what of the body is already buffered; true when that was the whole body, so a
    // small answer read with its head needs no coroutine for its body.
    bool readBufferedBody(const std::function<void(std::string_view)>& sink, ExchangeInterrupter& interrupter);

    const Parser::value_type& head() const { return parser_->get(); }
    // Nothing of a response arrived yet on this exchange.
    bool answeredNothing() const { return !parser_ || !parser_->got_some(); }
    // The whole answer was read and both sides keep the connection open.
    bool reusable() const;
    // The peer closed the connection while it was kept, or sent something unasked.
    bool peerClosedWhileIdle();
    void close();

    boost::beast::tcp_stream& stream() { return stream_; }
    const std::string& poolKey() const { return poolKey_; }
    bool reused = false;

private:
    using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream&>;

    using ReadResult = boost::asio::awaitable<std::tuple<boost::system::error_code, std::size_t>>;

    // One step of the parser: from what is buffered when that is enough (true), else after a read.
    bool parseBuffered(ExchangeInterrupter& interrupter);
    ReadResult readOperation();
    void afterRead(std::tuple<boost::system::error_code, std::size_t> result, ExchangeInterrupter& interrupter);
    // The body parser fills the whole chunk buffer next; what it filled goes on to the sink.
    void offerChunk();
    void handOnChunk(const std::function<void(std::string_view)>& sink);

    // Plain exchanges read and write its socket directly: the stream's own time-outs stay off, and
    // its wrapping of each operation's buffers is a large share of a small exchange's cost.
    boost::beast::tcp_stream stream_;
    // Over stream_, for https.
    std::unique_ptr<TlsStream> tls_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    std::vector<char> chunk_;
    std::string poolKey_;
    bool requestKeepsAlive_ = true;
};

} // namespace nuvlo::net
