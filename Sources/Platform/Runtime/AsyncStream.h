// A stream of values from a producer (any thread) to one coroutine consumer. When the consumer
// cancels its wait or drops the stream, the producer's termination handler runs, so it stops.
//
// The buffer is bounded, with a stated policy for a value that arrives when it is full: meters
// and UI feeds drop (the oldest or the newest value), while a stream whose values must all
// arrive (recorded samples, protocol messages) suspends its producer instead, which awaits
// room() or send() before it produces more, so a flood with no reader cannot grow memory.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/system_executor.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

namespace nuvlo::runtime {

enum class StreamOverflow {
    dropOldest,      // the oldest buffered value goes: the newest values matter
    dropNewest,      // the arriving value goes
    suspendProducer, // nothing goes: the producer waits for room (room(), send())
};

struct StreamBound {
    std::size_t capacity = 1024;
    StreamOverflow overflow = StreamOverflow::suspendProducer;
};

template <typename T>
class AsyncStream {
    using Handler = boost::asio::any_completion_handler<void(std::exception_ptr, std::optional<T>)>;
    using RoomHandler = boost::asio::any_completion_handler<void()>;

    struct State {
        std::mutex mutex;
        StreamBound bound;
        std::deque<T> buffered;
        std::optional<RoomHandler> roomWaiter;
        boost::asio::any_io_executor roomExecutor;
        bool finished = false;
        bool terminated = false;
        std::exception_ptr error;
        std::optional<Handler> waiter;
        boost::asio::any_io_executor waiterExecutor;
        std::function<void()> onTermination;
    };

public:
    // The producer's side. Safe to use from any thread; calls after termination are ignored.
    class Continuation {
    public:
        explicit Continuation(std::shared_ptr<State> state)
            : state_(std::move(state))
        {
        }

        // Hands the value on, or buffers it. A full buffer drops by the stream's policy; one that
        // suspends its producer buffers it still (nothing is lost): such a producer awaits room()
        // before it produces more, or uses send().
        void yield(T value) { deliver(std::move(value), nullptr, false, true); }

        // Buffers the value as yield() does, but leaves a waiting consumer asleep: a producer that
        // knows more values are at hand holds them and wakes the consumer once, with flush(), when
        // it has no more. yield(), finish(), fail() and room() hand over what is held first.
        void hold(T value) { deliver(std::move(value), nullptr, false, false); }
        // Wakes a waiting consumer with the oldest held value; the rest it takes without waiting.
        void flush() { deliver(std::nullopt, nullptr, false, true); }

        // Completes once the buffer has room, or the stream has ended. What is held is handed over
        // first, so a consumer is never left waiting on a producer that waits for it.
        boost::asio::awaitable<void> room()
        {
            flush();
            return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(
                [state = state_](auto handler) {
                    boost::asio::any_io_executor executor =
                        boost::asio::get_associated_executor(handler, boost::asio::system_executor());
                    waitForRoom(state, std::move(executor), RoomHandler(std::move(handler)));
                },
                boost::asio::use_awaitable);
        }

        // Waits for room, then yields; false once the stream has ended (the value is dropped then).
        boost::asio::awaitable<bool> send(T value)
        {
            co_await room();
            if (isTerminated())
                co_return false;
            yield(std::move(value));
            co_return true;
        }
        void finish() { deliver(std::nullopt, nullptr, true, true); }
        void fail(std::exception_ptr error) { deliver(std::nullopt, std::move(error), true, true); }

        bool isTerminated() const
        {
            std::lock_guard lock(state_->mutex);
            return state_->terminated || state_->finished;
        }

        // Runs once when the consumer goes away or the stream ends; at once if that already happened.
        void onTermination(std::function<void()> handler)
        {
            std::unique_lock lock(state_->mutex);
            if (state_->terminated || state_->finished) {
                lock.unlock();
                handler();
                return;
            }
            state_->onTermination = std::move(handler);
        }

    private:
        // Values are buffered behind what is held, and a woken consumer gets the oldest, so order
        // holds; the end reaches the consumer only after every buffered value.
        void deliver(std::optional<T> value, std::exception_ptr error, bool ends, bool wakes)
        {
            std::optional<Handler> waiter;
            boost::asio::any_io_executor executor;
            std::optional<T> handed;
            std::function<void()> termination;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->terminated || state_->finished)
                    return;
                if (ends) {
                    state_->finished = true;
                    state_->error = error;
                    termination = std::exchange(state_->onTermination, {});
                }
                // Nothing to hand over: a flush with nothing held leaves the consumer waiting.
                if (wakes && state_->waiter && (value || ends || !state_->buffered.empty())) {
                    waiter = std::exchange(state_->waiter, std::nullopt);
                    executor = state_->waiterExecutor;
                    handed = takeOldest(*state_, std::move(value));
                } else if (value) {
                    buffer(*state_, std::move(*value));
                }
            }
            if (ends || handed)
                releaseProducer(state_);
            if (waiter)
                complete(executor, std::move(*waiter), handed ? nullptr : error, std::move(handed));
            if (termination)
                termination();
        }

        std::shared_ptr<State> state_;
    };

    static std::pair<AsyncStream, std::shared_ptr<Continuation>> make(StreamBound bound = {})
    {
        auto state = std::make_shared<State>();
        state->bound = bound;
        return {AsyncStream(state), std::make_shared<Continuation>(state)};
    }

    AsyncStream(AsyncStream&&) noexcept = default;
    AsyncStream& operator=(AsyncStream&& other) noexcept
    {
        if (this != &other) {
            terminate();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~AsyncStream() { terminate(); }

    // The next value; nothing once the producer finished; rethrows the producer's failure.
    boost::asio::awaitable<std::optional<T>> next()
    {
        return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                           void(std::exception_ptr, std::optional<T>)>(
            [state = state_](auto handler) {
                boost::asio::any_io_executor executor =
                    boost::asio::get_associated_executor(handler, boost::asio::system_executor());
                wait(state, std::move(executor), Handler(std::move(handler)));
            }, boost::asio::use_awaitable);
    }

    // A value already buffered, taken without waiting; nothing when none is. Lets a consumer drain
    // what arrived together in one wake-up instead of one posted completion per value.
    std::optional<T> tryNext()
    {
        std::unique_lock lock(state_->mutex);
        return takeBuffered(state_, lock);
    }

    // The consumer gives up: the producer's termination handler runs.
    void terminate()
    {
        if (state_)
            terminate(state_);
    }

private:
    explicit AsyncStream(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
    }

    static void complete(const boost::asio::any_io_executor& executor, Handler handler, std::exception_ptr error,
                         std::optional<T> value)
    {
        boost::asio::post(executor, [handler = std::move(handler), error, value = std::move(value)]() mutable {
            boost::asio::get_associated_cancellation_slot(handler).clear();
            std::move(handler)(error, std::move(value));
        });
    }

    static void buffer(State& state, T value)
    {
        if (state.buffered.size() >= state.bound.capacity) {
            if (state.bound.overflow == StreamOverflow::dropNewest)
                return;
            if (state.bound.overflow == StreamOverflow::dropOldest)
                state.buffered.pop_front();
        }
        state.buffered.push_back(std::move(value));
    }

    // The value a woken consumer gets: the oldest buffered one, with `arriving` buffered behind it.
    static std::optional<T> takeOldest(State& state, std::optional<T> arriving)
    {
        if (state.buffered.empty())
            return arriving;
        std::optional<T> oldest(std::move(state.buffered.front()));
        state.buffered.pop_front();
        if (arriving)
            buffer(state, std::move(*arriving));
        return oldest;
    }

    static void waitForRoom(const std::shared_ptr<State>& state, boost::asio::any_io_executor executor, RoomHandler handler)
    {
        std::unique_lock lock(state->mutex);
        if (state->buffered.size() < state->bound.capacity || state->finished || state->terminated) {
            lock.unlock();
            boost::asio::post(executor, std::move(handler));
            return;
        }
        state->roomWaiter.emplace(std::move(handler));
        state->roomExecutor = std::move(executor);
    }

    // Resumes a producer waiting for room, once there is some or the stream ended.
    static void releaseProducer(const std::shared_ptr<State>& state)
    {
        std::optional<RoomHandler> waiter;
        boost::asio::any_io_executor executor;
        {
            std::lock_guard lock(state->mutex);
            const bool free = state->buffered.size() < state->bound.capacity || state->finished || state->terminated;
            if (!state->roomWaiter || !free)
                return;
            waiter = std::exchange(state->roomWaiter, std::nullopt);
            executor = state->roomExecutor;
        }
        boost::asio::post(executor, std::move(*waiter));
    }

    // Pops the oldest buffered value and gives the lock up, freeing a producer waiting for room.
    static std::optional<T> takeBuffered(const std::shared_ptr<State>& state, std::unique_lock<std::mutex>& lock)
    {
        if (state->buffered.empty())
            return std::nullopt;
        std::optional<T> value(std::move(state->buffered.front()));
        state->buffered.pop_front();
        lock.unlock();
        releaseProducer(state);
        return value;
    }

    static void wait(const std::shared_ptr<State>& state, boost::asio::any_io_executor executor, Handler handler)
    {
        std::unique_lock lock(state->mutex);
        if (auto value = takeBuffered(state, lock)) {
            complete(executor, std::move(handler), nullptr, std::move(value));
            return;
        }
        if (state->finished || state->terminated) {
            auto error = state->error;
            lock.unlock();
            complete(executor, std::move(handler), error, std::nullopt);
            return;
        }
        // The slot is set before a producer can see the waiter and complete it on another thread.
        auto slot = boost::asio::get_associated_cancellation_slot(handler);
        if (slot.is_connected()) {
            std::weak_ptr<State> weak = state;
            slot.assign([weak](boost::asio::cancellation_type) {
                if (auto state = weak.lock())
                    terminate(state);
            });
        }
        state->waiter.emplace(std::move(handler));
        state->waiterExecutor = std::move(executor);
    }

    static void terminate(const std::shared_ptr<State>& state)
    {
        std::optional<Handler> waiter;
        boost::asio::any_io_executor executor;
        std::function<void()> termination;
        {
            std::lock_guard lock(state->mutex);
            if (state->terminated)
                return;
            state->terminated = true;
            waiter = std::exchange(state->waiter, std::nullopt);
            executor = state->waiterExecutor;
            termination = std::exchange(state->onTermination, {});
        }
        releaseProducer(state);
        if (waiter)
            complete(executor, std::move(*waiter),
                     std::make_exception_ptr(boost::system::system_error(boost::asio::error::operation_aborted)),
                     std::nullopt);
        if (termination)
            termination();
    }

    std::shared_ptr<State> state_;
};

} // namespace nuvlo::runtime
