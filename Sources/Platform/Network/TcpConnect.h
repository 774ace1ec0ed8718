// Connects a Beast stream to an endpoint, on the stream's executor. Numeric hosts skip the
// resolver; a name that resolves to loopback addresses only is resolved once per process. The
// caller attaches the stream to its interrupter first, so a time-out or cancellation closes it;
// a resolution in progress is given up at once then.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "Platform/Network/Endpoint.h"
#include "Platform/Network/ExchangeInterrupter.h"

namespace nuvlo::net {

boost::asio::awaitable<void> connectStream(boost::beast::tcp_stream& stream, Endpoint endpoint,
                                           std::shared_ptr<ExchangeInterrupter> interrupter);

} // namespace nuvlo::net
