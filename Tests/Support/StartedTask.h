// Runs an awaitable on the main executor and keeps its outcome for the test to look at.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::testing {

template <typename T>
class StartedTask {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
        boost::asio::cancellation_signal signal;
    };

public:
    explicit StartedTask(boost::asio::awaitable<T> task)
    {
        boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(), wrapped(std::move(task)),
                              boost::asio::bind_cancellation_slot(
                                  state_->signal.slot(), [state = state_](std::exception_ptr error, Value value) mutable {
                                      state->done = true;
                                      state->error = error;
                                      if (!error)
                                          state->value.emplace(std::move(value));
                                      // Asio still uses the signal's slot after this handler; when the
                                      // test has dropped its task, the state must outlive that.
                                      boost::asio::post(runtime::Runtime::current().mainExecutor(),
                                                        [keep = std::move(state)] {});
                                  }));
    }

    bool done() const { return state_->done; }
    bool failed() const { return state_->done && state_->error; }
    std::exception_ptr error() const { return state_->error; }
    // The value; rethrows the task's failure.
    Value& value()
    {
        if (state_->error)
            std::rethrow_exception(state_->error);
        return state_->value.value();
    }
    void cancel() { state_->signal.emit(boost::asio::cancellation_type::terminal); }

    // The failure as type E, if the task failed with one.
    template <typename E>
    std::optional<E> failureAs() const
    {
        try {
            if (state_->error)
                std::rethrow_exception(state_->error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }

private:
    static boost::asio::awaitable<Value> wrapped(boost::asio::awaitable<T> task)
    {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return std::monostate{};
        } else {
            co_return co_await std::move(task);
        }
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace nuvlo::testing
