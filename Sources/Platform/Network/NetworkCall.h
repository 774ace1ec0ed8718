// Runs a coroutine on the network executor and resumes the caller on its own executor. The
// caller's cancellation runs `onCancel` on the network thread; the work then ends by itself.
#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nuvlo::net::detail {

template <typename... Result>
auto bridgeToNetwork(boost::asio::any_io_executor network, std::function<void()> onCancel, auto work)
{
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(std::exception_ptr, Result...)>(
        [network, onCancel = std::move(onCancel)](auto handler, auto work) mutable {
            auto slot = boost::asio::get_associated_cancellation_slot(handler);
            if (slot.is_connected() && onCancel)
                slot.assign([network, onCancel](boost::asio::cancellation_type) { boost::asio::post(network, onCancel); });
            boost::asio::any_io_executor caller = boost::asio::get_associated_executor(handler, network);
            boost::asio::co_spawn(network, std::move(work),
                                  [handler = std::move(handler), caller](std::exception_ptr error, Result... result) mutable {
                                      boost::asio::post(caller, [handler = std::move(handler), error,
                                                                 ... result = std::move(result)]() mutable {
                                          boost::asio::get_associated_cancellation_slot(handler).clear();
                                          std::move(handler)(error, std::move(result)...);
                                      });
                                  });
        },
        boost::asio::use_awaitable, std::move(work));
}

template <typename T>
boost::asio::awaitable<std::optional<T>> asOptional(boost::asio::awaitable<T> work)
{
    co_return std::optional<T>(co_await std::move(work));
}

template <typename T>
boost::asio::awaitable<T> runOnNetwork(boost::asio::any_io_executor network, boost::asio::awaitable<T> work,
                                       std::function<void()> onCancel = {})
{
    auto result = co_await bridgeToNetwork<std::optional<T>>(network, std::move(onCancel), asOptional(std::move(work)));
    co_return std::move(*result);
}

inline boost::asio::awaitable<void> runOnNetwork(boost::asio::any_io_executor network,
                                                 boost::asio::awaitable<void> work,
                                                 std::function<void()> onCancel = {})
{
    co_await bridgeToNetwork<>(network, std::move(onCancel), std::move(work));
}

} // namespace nuvlo::net::detail
