// A result that is set once and awaited by any number of coroutines, each resumed on its own
// executor. Safe from any thread. A cancelled waiter stops waiting; the others are unaffected.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/AsyncStream.h"

namespace nuvlo::platform::headless {

template <typename T>
class OneShot {
public:
    // Throws the failure, or operation_aborted when the waiting coroutine is cancelled.
    boost::asio::awaitable<T> wait()
    {
        auto state = state_;
        std::optional<runtime::AsyncStream<T>> stream;
        {
            std::lock_guard lock(state->mutex);
            if (state->error)
                std::rethrow_exception(state->error);
            if (state->value)
                co_return *state->value;
            auto [consumer, producer] = runtime::AsyncStream<T>::make();
            stream.emplace(std::move(consumer));
            state->waiters.push_back(std::move(producer));
        }
        auto value = co_await stream->next();
        co_return std::move(*value);
    }

    // The first result wins; later ones are ignored. False when one was already set.
    bool set(T value) { return settle(std::move(value), nullptr); }
    bool fail(std::exception_ptr error) { return settle(std::nullopt, std::move(error)); }

    bool isSettled() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->value || state_->error;
    }

    std::optional<T> value() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::shared_ptr<typename runtime::AsyncStream<T>::Continuation>> waiters;
    };

    bool settle(std::optional<T> value, std::exception_ptr error)
    {
        std::vector<std::shared_ptr<typename runtime::AsyncStream<T>::Continuation>> waiters;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->value || state_->error)
                return false;
            state_->value = std::move(value);
            state_->error = error;
            waiters.swap(state_->waiters);
        }
        for (auto& waiter : waiters) {
            if (error)
                waiter->fail(error);
            else
                waiter->yield(*state_->value);
        }
        return true;
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace nuvlo::platform::headless
