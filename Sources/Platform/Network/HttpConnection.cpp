#include "Platform/Network/HttpConnection.h"

#include <cerrno>

#include <sys/socket.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>

#include "Platform/Network/AwaitTuple.h"
#include "Platform/Network/NetworkError.h"

namespace nuvlo::net {

HttpConnection::HttpConnection(const boost::asio::any_io_executor& executor, std::string poolKey)
    : stream_(executor)
    , poolKey_(std::move(poolKey))
{
}

HttpConnection::~HttpConnection() = default;

boost::asio::awaitable<void> HttpConnection::startTls(boost::asio::ssl::context& context, const std::string& host,
                                                      ExchangeInterrupter& interrupter)
{
    namespace ssl = boost::asio::ssl;
    tls_ = std::make_unique<TlsStream>(stream_, context);
    boost::system::error_code notAddress;
    boost::asio::ip::make_address(host, notAddress);
    if (notAddress && !SSL_set_tlsext_host_name(tls_->native_handle(), host.c_str()))
        throw NetworkError(NetworkFailure::secureConnectionFailed, "The host name cannot be sent.");
    tls_->set_verify_mode(ssl::verify_peer);
    tls_->set_verify_callback(ssl::host_name_verification(host));
    auto [ec] = co_await tls_->async_handshake(ssl::stream_base::client, tuple);
    if (ec && !interrupter.reason())
        throw NetworkError(NetworkFailure::secureConnectionFailed, "A secure connection could not be made: " + ec.message());
    interrupter.check(ec);
}

bool HttpConnection::reusable() const
{
    return parser_ && parser_->is_done() && parser_->get().keep_alive() && requestKeepsAlive_ && buffer_.size() == 0
        && stream_.socket().is_open();
}

bool HttpConnection::peerClosedWhileIdle()
{
    if (!stream_.socket().is_open())
        return true;
    char byte = 0;
    const auto n = ::recv(stream_.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

void HttpConnection::close()
{
    boost::system::error_code ignored;
    stream_.socket().close(ignored);
}

} // namespace nuvlo::net
