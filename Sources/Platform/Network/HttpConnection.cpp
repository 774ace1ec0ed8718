#include "Platform/Network/HttpConnection.h"

#include <cerrno>

#include <sys/socket.h>

namespace nuvlo::net {

HttpConnection::HttpConnection(const boost::asio::any_io_executor& executor, std::string poolKey)
    : stream_(executor)
    , poolKey_(std::move(poolKey))
{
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
