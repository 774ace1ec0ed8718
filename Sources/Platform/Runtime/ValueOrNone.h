// The outcome of an asynchronous step whose failure only means "it did not happen": none (or false)
// when it throws.
#pragma once

#include <exception>
#include <optional>
#include <variant>

#include <boost/asio/awaitable.hpp>

namespace nuvlo::runtime {

// Pass a named awaitable: g++ 12 mishandles a temporary argument inside a co_await expression.
template <class T>
boost::asio::awaitable<std::optional<T>> valueOrNone(boost::asio::awaitable<T> work)
{
    try {
        co_return co_await std::move(work);
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

// The value, or the failure it threw, for a caller that reports the failure.
template <class T>
boost::asio::awaitable<std::variant<T, std::exception_ptr>> valueOrFailure(boost::asio::awaitable<T> work)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure;
}

// Whether a step without a value ran to its end; false when it threw.
inline boost::asio::awaitable<bool> succeeded(boost::asio::awaitable<void> work)
{
    try {
        co_await std::move(work);
        co_return true;
    } catch (const std::exception&) {
    }
    co_return false;
}

} // namespace nuvlo::runtime
