// Runs a coroutine on the network executor and resumes the caller on its own executor. The
// caller's cancellation runs `onCancel` on the network thread; the work then ends by itself.
#pragma once

#include "Platform/Runtime/RunOn.h"

namespace nuvlo::net::detail {

// `work` is an awaitable, or a call that makes one there.
template <typename Work>
auto runOnNetwork(boost::asio::any_io_executor network, Work work, std::function<void()> onCancel)
{
    return runtime::runOn(std::move(network), std::move(work), std::move(onCancel));
}

} // namespace nuvlo::net::detail
