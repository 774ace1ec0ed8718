#include "Platform/Network/TcpConnect.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nuvlo::net {

boost::asio::awaitable<void> connectStream(boost::beast::tcp_stream& stream, Endpoint endpoint,
                                           std::shared_ptr<ExchangeInterrupter> interrupter)
{
    constexpr auto tuple = boost::asio::as_tuple(boost::asio::use_awaitable);
    interrupter->check({});
    boost::asio::ip::tcp::resolver resolver(stream.get_executor());
    auto [resolveError, endpoints] = co_await resolver.async_resolve(endpoint.host, endpoint.port, tuple);
    interrupter->check(resolveError);
    auto [connectError, connected] = co_await stream.async_connect(endpoints, tuple);
    interrupter->check(connectError);
}

} // namespace nuvlo::net
