// Owns the coroutine tasks of one owner (a service, view model or window controller).
// Closing the scope cancels every task; an exception escaping a task is reported, never dropped.
// One sequence: a scope is used on the thread it was made on, and its executor runs one task
// at a time there (the main executor, normally); a scope on the pool fails at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace nuvlo::runtime {

using TaskId = std::uint64_t;

class TaskScope {
public:
    // Tasks run on `executor`, by default the main executor of the current runtime; the
    // background pool is refused (std::logic_error).
    explicit TaskScope(std::string owner);
    TaskScope(std::string owner, boost::asio::any_io_executor executor);
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // Starts `task`. After close() nothing starts and 0 is returned.
    TaskId spawn(std::string name, boost::asio::awaitable<void> task);

    void cancel(TaskId id);
    bool isRunning(TaskId id) const;
    std::size_t runningCount() const;

    // Cancels every task and refuses new ones. Call on the scope's executor.
    void close();
    bool isClosed() const;

    // Completes once every task has finished (after close(), once they have unwound), or at once
    // when the task awaiting it is cancelled.
    boost::asio::awaitable<void> join();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace nuvlo::runtime
