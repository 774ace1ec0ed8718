// Asynchronous steps taken one at a time, in the order they asked for their turn.
#pragma once

#include <deque>
#include <mutex>
#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class SerialQueue {
public:
    // Held while a step runs; the next waiter gets its turn when this one goes.
    class Turn {
    public:
        explicit Turn(SerialQueue* queue) : queue_(queue) {}
        Turn(Turn&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
        Turn& operator=(Turn&&) = delete;
        ~Turn();

    private:
        SerialQueue* queue_;
    };

    SerialQueue() = default;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Resumes, on the waiter's own executor, once every earlier turn has ended.
    boost::asio::awaitable<Turn> wait();

private:
    struct Waiter {
        boost::asio::any_io_executor executor;
        boost::asio::any_completion_handler<void()> resume;
    };

    void enqueue(Waiter waiter);
    void release();
    static void resume(Waiter waiter);

    std::mutex mutex_;
    bool busy_ = false;
    std::deque<Waiter> waiters_;
};

} // namespace nuvlo
