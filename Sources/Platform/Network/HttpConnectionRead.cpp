#include "Platform/Network/HttpConnection.h"
#include "Platform/Network/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/read.hpp>

namespace nuvlo::net {

namespace http = boost::beast::http;

namespace {

constexpr std::size_t kHeaderLimit = 64 * 1024;
constexpr std::size_t httpReadChunkSize = 64 * 1024;

} // namespace

// What the buffer already holds is parsed at once, as Beast's read would first do, but without the
// round through the executor that its operation makes when it completes without reading.
bool HttpConnection::parseBuffered(ExchangeInterrupter& interrupter)
{
    if (buffer_.size() == 0)
        return false;
    boost::system::error_code ec;
    const auto used = parser_->put(buffer_.data(), ec);
    buffer_.consume(used);
    if (used > 0)
        interrupter.progress();
    if (ec == http::error::need_more)
        return false;
    if (ec == http::error::need_buffer)
        ec = {};
    interrupter.check(ec);
    return true;
}

HttpConnection::ReadResult HttpConnection::readOperation()
{
    return tls_ ? http::async_read_some(*tls_, buffer_, *parser_, tuple)
                : http::async_read_some(stream_.socket(), buffer_, *parser_, tuple);
}

void HttpConnection::afterRead(std::tuple<boost::system::error_code, std::size_t> result, ExchangeInterrupter& interrupter)
{
    auto [ec, n] = result;
    if (ec == http::error::need_buffer)
        ec = {};
    interrupter.check(ec);
    if (n > 0)
        interrupter.progress();
}

boost::asio::awaitable<void> HttpConnection::readHead(bool headRequest, std::uint64_t bodyLimit,
                                                      ExchangeInterrupter& interrupter)
{
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(bodyLimit);
    if (headRequest)
        parser_->skip(true);
    while (!parser_->is_header_done()) {
        if (parseBuffered(interrupter))
            continue;
        auto reading = readOperation();
        afterRead(co_await std::move(reading), interrupter);
    }
}

bool HttpConnection::readBufferedBody(const std::function<void(std::string_view)>& sink, ExchangeInterrupter& interrupter)
{
    chunk_.resize(httpReadChunkSize);
    while (!parser_->is_done()) {
        offerChunk();
        if (!parseBuffered(interrupter))
            return false;
        handOnChunk(sink);
    }
    return true;
}

boost::asio::awaitable<void> HttpConnection::readBody(const std::function<void(std::string_view)>& sink,
                                                      ExchangeInterrupter& interrupter)
{
    while (!readBufferedBody(sink, interrupter)) {
        offerChunk();
        auto reading = readOperation();
        afterRead(co_await std::move(reading), interrupter);
        handOnChunk(sink);
    }
}

void HttpConnection::offerChunk()
{
    auto& body = parser_->get().body();
    body.data = chunk_.data();
    body.size = chunk_.size();
}

void HttpConnection::handOnChunk(const std::function<void(std::string_view)>& sink)
{
    if (const auto filled = chunk_.size() - parser_->get().body().size)
        sink(std::string_view(chunk_.data(), filled));
}

} // namespace nuvlo::net
