// Runs a coroutine on the network executor and resumes the caller on its own executor. The
// caller's cancellation runs `onCancel` on the network thread; the work then ends by itself.
#pragma once

#include "Platform/Runtime/RunOn.h"

namespace nuvlo::net::detail {

template <typename T>
boost::asio::awaitable<T> runOnNetwork(boost::asio::any_io_executor network, boost::asio::awaitable<T> work,
                                       std::function<void()> onCancel)
{
    return runtime::runOn(std::move(network), std::move(work), std::move(onCancel));
}

} // namespace nuvlo::net::detail
