// Starts a coroutine on a scope and keeps its outcome for the test to inspect.
#pragma once

#include <exception>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::testing {

template <typename T>
struct TaskResult {
    std::optional<T> value;
    std::exception_ptr error;
    bool done() const { return value.has_value() || error != nullptr; }
};

template <typename T>
boost::asio::awaitable<void> keepResult(std::shared_ptr<TaskResult<T>> result, boost::asio::awaitable<T> task)
{
    try {
        result->value = co_await std::move(task);
    } catch (...) {
        result->error = std::current_exception();
    }
}

template <typename T>
std::shared_ptr<TaskResult<T>> startTask(runtime::TaskScope& scope, boost::asio::awaitable<T> task)
{
    auto result = std::make_shared<TaskResult<T>>();
    scope.spawn("test", keepResult(result, std::move(task)));
    return result;
}

} // namespace nuvlo::testing
