// Runs an awaitable on the main executor and keeps its outcome for the test to look at.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "Support/StartedTaskRun.h"

namespace nuvlo::testing {

template <typename T>
class StartedTask {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    explicit StartedTask(boost::asio::awaitable<T> task) : run_(stored(std::move(task), value_)) {}

    bool done() const { return run_.done(); }
    bool failed() const { return run_.done() && run_.error(); }
    std::exception_ptr error() const { return run_.error(); }
    // The value; rethrows the task's failure.
    Value& value()
    {
        if (run_.error())
            std::rethrow_exception(run_.error());
        return value_->value();
    }
    void cancel() { run_.cancel(); }

    // The failure as type E, if the task failed with one.
    template <typename E>
    std::optional<E> failureAs() const
    {
        try {
            if (run_.error())
                std::rethrow_exception(run_.error());
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }

private:
    // Only this small coroutine is made per value type; spawning is compiled once, in the run.
    static boost::asio::awaitable<void> stored(boost::asio::awaitable<T> task, std::shared_ptr<std::optional<Value>> out)
    {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->emplace();
        } else {
            out->emplace(co_await std::move(task));
        }
    }

    std::shared_ptr<std::optional<Value>> value_ = std::make_shared<std::optional<Value>>();
    StartedTaskRun run_;
};

} // namespace nuvlo::testing
