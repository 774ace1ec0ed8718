// Resolves an endpoint and connects a Beast stream to it, on the stream's executor. The caller
// attaches the stream to its interrupter first, so a time-out or cancellation closes it.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "Platform/Network/Endpoint.h"
#include "Platform/Network/ExchangeInterrupter.h"

namespace nuvlo::net {

boost::asio::awaitable<void> connectStream(boost::beast::tcp_stream& stream, Endpoint endpoint,
                                           std::shared_ptr<ExchangeInterrupter> interrupter);

} // namespace nuvlo::net
