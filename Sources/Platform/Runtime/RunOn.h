// Runs a coroutine on another executor and resumes the caller on its own executor.
// Awaiting co_spawn onto another executor directly is unsafe with Boost 1.81: the cancellation it
// forwards holds a raw pointer to a signal that goes when the work ends, so a cancellation racing
// the end of the work touches freed memory. Here both sides share the signal.
#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nuvlo::runtime {

namespace detail {

// `onCancel` runs on `target` when the caller is cancelled; null passes the cancellation on to
// the work itself.
template <typename... Result>
auto bridgeTo(boost::asio::any_io_executor target, std::function<void()> onCancel, auto work)
{
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(std::exception_ptr, Result...)>(
        [target, onCancel = std::move(onCancel)](auto handler, auto work) mutable {
            // Only work that is cancelled through its own slot gets one: binding a slot makes
            // co_spawn set up cancellation forwarding that work with its own `onCancel` never uses.
            std::shared_ptr<boost::asio::cancellation_signal> inner;
            if (!onCancel) {
                inner = std::make_shared<boost::asio::cancellation_signal>();
                onCancel = [inner] { inner->emit(boost::asio::cancellation_type::terminal); };
            }
            auto slot = boost::asio::get_associated_cancellation_slot(handler);
            if (slot.is_connected())
                slot.assign([target, onCancel = std::move(onCancel)](boost::asio::cancellation_type) {
                    boost::asio::post(target, onCancel);
                });
            boost::asio::any_io_executor caller = boost::asio::get_associated_executor(handler, target);
            auto done = [handler = std::move(handler), caller, inner](std::exception_ptr error, Result&&... result) mutable {
                boost::asio::post(caller, [handler = std::move(handler), error, ... result = std::move(result)]() mutable {
                    boost::asio::get_associated_cancellation_slot(handler).clear();
                    std::move(handler)(error, std::move(result)...);
                });
            };
            if (inner)
                boost::asio::co_spawn(target, std::move(work), boost::asio::bind_cancellation_slot(inner->slot(), std::move(done)));
            else
                boost::asio::co_spawn(target, std::move(work), std::move(done));
        },
        boost::asio::use_awaitable, std::move(work));
}

// For a result that cannot be made empty: co_spawn hands over an empty one when the work fails.
template <typename T>
boost::asio::awaitable<std::optional<T>> asOptional(boost::asio::awaitable<T> work)
{
    co_return std::optional<T>(co_await std::move(work));
}

template <typename T>
boost::asio::awaitable<T> fromOptional(boost::asio::awaitable<std::optional<T>> bridged)
{
    auto result = co_await std::move(bridged);
    co_return std::move(*result);
}

} // namespace detail

// Not a coroutine itself: the caller awaits the bridge directly. The work's coroutine frame is made
// on `target` by `makeWork()` there, so it is allocated and freed on one thread, where the frame
// allocator's per-thread cache serves it.
template <std::invocable MakeWork>
std::invoke_result_t<MakeWork&> runOn(boost::asio::any_io_executor target, MakeWork makeWork,
                                       std::function<void()> onCancel = {})
{
    using T = typename std::invoke_result_t<MakeWork&>::value_type;
    if constexpr (std::is_void_v<T>) {
        return detail::bridgeTo<>(std::move(target), std::move(onCancel), std::move(makeWork));
    } else if constexpr (std::is_default_constructible_v<T>) {
        return detail::bridgeTo<T>(std::move(target), std::move(onCancel), std::move(makeWork));
    } else {
        auto makeOptional = [makeWork = std::move(makeWork)]() mutable { return detail::asOptional(makeWork()); };
        return detail::fromOptional(
            detail::bridgeTo<std::optional<T>>(std::move(target), std::move(onCancel), std::move(makeOptional)));
    }
}

template <typename T>
boost::asio::awaitable<T> runOn(boost::asio::any_io_executor target, boost::asio::awaitable<T> work,
                                std::function<void()> onCancel = {})
{
    return runOn(std::move(target), [work = std::move(work)]() mutable { return std::move(work); }, std::move(onCancel));
}

} // namespace nuvlo::runtime
