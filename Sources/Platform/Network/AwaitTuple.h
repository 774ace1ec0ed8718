#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nuvlo::net {

// Awaited transport calls answer with their error code instead of throwing, so a cancellation is
// told apart from a failure where it happens.
inline constexpr auto tuple = boost::asio::as_tuple(boost::asio::use_awaitable);

} // namespace nuvlo::net
