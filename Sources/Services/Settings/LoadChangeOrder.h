// The loads and changes of one set of settings, in order: a load reads once no change is under
// way, and reads again when a change began while it read, so a late answer never undoes a change
// that landed meanwhile. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "Services/Settings/SerialQueue.h"

namespace nuvlo {

class LoadChangeOrder {
public:
    // Held while a change is under way, from before its request goes until its answer is applied.
    class Change {
    public:
        explicit Change(LoadChangeOrder* order) : order_(order) {}
        Change(Change&& other) noexcept : order_(std::exchange(other.order_, nullptr)) {}
        Change& operator=(Change&&) = delete;
        ~Change();

    private:
        LoadChangeOrder* order_;
    };

    // A change that must not overlap another (a read of the whole record and its write back):
    // counted as under way from when it asks, and one at a time among the order's turns.
    struct Turn {
        Change underWay;
        SerialQueue::Turn turn;
    };

    LoadChangeOrder() = default;
    LoadChangeOrder(const LoadChangeOrder&) = delete;
    LoadChangeOrder& operator=(const LoadChangeOrder&) = delete;

    [[nodiscard]] Change beginChange();
    // Resumes once every earlier turn has ended. Every change to a record that some writer reads
    // and writes back whole takes a turn, so no change lands between that read and that write.
    boost::asio::awaitable<Turn> takeTurn();

    // What `read` answers when no change began or was under way while it read.
    template <typename Answer>
    boost::asio::awaitable<Answer> load(std::function<boost::asio::awaitable<Answer>()> read)
    {
        for (;;) {
            co_await changesSettled();
            const auto begun = changesBegun_;
            auto reading = read();
            auto answer = co_await std::move(reading);
            if (begun == changesBegun_)
                co_return answer;
        }
    }

private:
    struct Waiter {
        boost::asio::any_io_executor executor;
        boost::asio::any_completion_handler<void()> resume;
    };

    // Resumes, on the waiter's own executor, once no change is under way.
    boost::asio::awaitable<void> changesSettled();
    void changeEnded();

    std::uint64_t changesBegun_ = 0;
    int changesUnderWay_ = 0;
    std::vector<Waiter> waiters_;
    SerialQueue turns_;
};

} // namespace nuvlo
