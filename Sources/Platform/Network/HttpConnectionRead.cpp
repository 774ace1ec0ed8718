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

boost::asio::awaitable<void> HttpConnection::readHead(bool headRequest, std::uint64_t bodyLimit,
                                                      ExchangeInterrupter& interrupter)
{
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(bodyLimit);
    if (headRequest)
        parser_->skip(true);
    while (!parser_->is_header_done()) {
        auto reading = tls_ ? http::async_read_some(*tls_, buffer_, *parser_, tuple)
                            : http::async_read_some(stream_.socket(), buffer_, *parser_, tuple);
        auto [ec, n] = co_await std::move(reading);
        if (ec == http::error::need_buffer)
            ec = {};
        interrupter.check(ec);
        if (n > 0)
            interrupter.progress();
    }
}

boost::asio::awaitable<void> HttpConnection::readBody(const std::function<void(std::string_view)>& sink,
                                                      ExchangeInterrupter& interrupter)
{
    chunk_.resize(httpReadChunkSize);
    auto& body = parser_->get().body();
    while (!parser_->is_done()) {
        body.data = chunk_.data();
        body.size = chunk_.size();
        auto reading = tls_ ? http::async_read_some(*tls_, buffer_, *parser_, tuple)
                            : http::async_read_some(stream_.socket(), buffer_, *parser_, tuple);
        auto [ec, n] = co_await std::move(reading);
        if (ec == http::error::need_buffer)
            ec = {};
        interrupter.check(ec);
        if (n > 0)
            interrupter.progress();
        if (const auto filled = chunk_.size() - body.size)
            sink(std::string_view(chunk_.data(), filled));
    }
}

} // namespace nuvlo::net
