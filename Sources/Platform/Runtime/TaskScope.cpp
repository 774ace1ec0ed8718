#include "Platform/Runtime/TaskScope.h"

#include <algorithm>
#include <exception>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/SequenceCheck.h"

namespace nuvlo::runtime {

struct TaskScope::State {
    struct Entry {
        std::string name;
        boost::asio::cancellation_signal signal;
        bool started = false;
        bool cancelledBeforeStart = false;
    };

    std::string owner;
    boost::asio::any_io_executor executor;
    // A scope on the current runtime's main executor moves to the next runtime once its own ended:
    // a process-wide owner made in one runtime then holds nothing of it.
    bool followsRuntime = false;
    bool runtimeEnded = false;
    std::weak_ptr<const void> runtimeAlive;
    Subscription atRuntimeEnd;
    std::weak_ptr<State> weakSelf;
    SequenceCheck sequence;
    std::map<TaskId, std::unique_ptr<Entry>> tasks;
    // The tasks an ended runtime left: no longer counted or cancelled here, but their signals stay,
    // for a task whose runtime still exists (only its workers stopped) may still wait or run.
    std::map<TaskId, std::unique_ptr<Entry>> departed;
    TaskId nextId = 1;
    bool closed = false;
    struct Joiner {
        std::uint64_t id;
        boost::asio::any_io_executor executor;
        boost::asio::any_completion_handler<void()> handler;
    };
    std::vector<Joiner> joiners;
    std::uint64_t nextJoiner = 1;

    // A joiner cancelled meanwhile goes on at once.
    void releaseJoiner(std::uint64_t id)
    {
        const auto found = std::find_if(joiners.begin(), joiners.end(), [id](const Joiner& joiner) { return joiner.id == id; });
        if (found == joiners.end())
            return;
        auto joiner = std::move(*found);
        joiners.erase(found);
        boost::asio::post(joiner.executor, std::move(joiner.handler));
    }

    // Boost 1.81 throws a cancellation out of the executor's run when it reaches a spawned task that
    // has not suspended yet: one that has not started, or one that then ends without suspending.
    // So a task cancelled before it starts does not run, and one cancelled while it runs keeps its
    // own outcome.
    static boost::asio::awaitable<void> run(std::shared_ptr<State> state, TaskId id, boost::asio::awaitable<void> task)
    {
        auto found = state->tasks.find(id);
        auto& entry = found != state->tasks.end() ? *found->second : *state->departed.at(id);
        if (entry.cancelledBeforeStart)
            co_return;
        entry.started = true;
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        co_await boost::asio::this_coro::throw_if_cancelled(false);
        if (failure)
            std::rethrow_exception(failure);
    }

    void runOn(Runtime& runtime)
    {
        executor = runtime.mainExecutor();
        runtimeAlive = runtime.lifetime();
        auto atEnd = runtime.atEnd([weak = weakSelf] {
            if (auto state = weak.lock())
                state->runtimeEnded = true;
        });
        // A runtime whose workers have stopped takes no release: the next spawn looks again, so the
        // scope follows the next runtime once this one has gone.
        runtimeEnded = !atEnd;
        atRuntimeEnd = atEnd ? std::move(*atEnd) : Subscription();
    }

    // The tasks of an ended runtime are not counted any more: those of a runtime that is gone went
    // with it; those of one whose workers only stopped may still start or finish, as departed ones.
    bool moveToCurrentRuntime()
    {
        if (!followsRuntime || !runtimeEnded)
            return true;
        if (!Runtime::isInstalled())
            return false;
        departed.merge(tasks);
        joiners.clear();
        runOn(Runtime::current());
        return true;
    }

    // A cancellation that Asio has already queued refers to the entry's signal, so the entry goes
    // only after what is queued now has run.
    void goAfterQueuedWork(std::map<TaskId, std::unique_ptr<Entry>>& entries,
                           std::map<TaskId, std::unique_ptr<Entry>>::iterator found)
    {
        std::shared_ptr<Entry> entry = std::move(found->second);
        entries.erase(found);
        boost::asio::post(executor, [entry] {});
    }

    void finished(TaskId id, std::string& label)
    {
        sequence.verify("TaskScope");
        auto found = tasks.find(id);
        if (found == tasks.end()) {
            if (auto left = departed.find(id); left != departed.end())
                goAfterQueuedWork(departed, left);
            return;
        }
        label = owner + "." + found->second->name;
        goAfterQueuedWork(tasks, found);
        if (!tasks.empty())
            return;
        for (auto& joiner : std::exchange(joiners, {}))
            boost::asio::post(joiner.executor, std::move(joiner.handler));
    }
};

TaskScope::TaskScope(std::string owner)
    : TaskScope(std::move(owner), Runtime::current().mainExecutor())
{
    state_->followsRuntime = true;
    state_->runOn(Runtime::current());
}

TaskScope::TaskScope(std::string owner, boost::asio::any_io_executor executor)
    : state_(std::make_shared<State>())
{
    state_->weakSelf = state_;
    state_->owner = std::move(owner);
    state_->executor = std::move(executor);
    state_->sequence.verify("TaskScope"); // the making thread's
    if (Runtime::isInstalled() && state_->executor == Runtime::current().backgroundExecutor())
        throw std::logic_error("TaskScope " + state_->owner + ": the pool runs tasks on several threads at once");
}

TaskScope::~TaskScope() { close(); }

TaskId TaskScope::spawn(std::string name, boost::asio::awaitable<void> task)
{
    state_->sequence.verify("TaskScope");
    if (state_->closed || !state_->moveToCurrentRuntime())
        return 0;
    TaskId id = state_->nextId++;
    auto& entry = *state_->tasks.emplace(id, std::make_unique<State::Entry>()).first->second;
    entry.name = std::move(name);
    // The state stays until every task has finished: a closed scope's tasks still unwind into it.
    boost::asio::co_spawn(state_->executor, State::run(state_, id, std::move(task)),
                          boost::asio::bind_cancellation_slot(entry.signal.slot(), [state = state_, id](std::exception_ptr error) {
                              std::string label;
                              state->finished(id, label);
                              if (error && !isCancellation(error) && Runtime::isInstalled())
                                  Runtime::current().reportFailure(label.empty() ? "task" : label,
                                                                    describeFailure(error, "unknown exception"));
                          }));
    return id;
}

void TaskScope::cancel(TaskId id)
{
    state_->sequence.verify("TaskScope");
    auto found = state_->tasks.find(id);
    // A task of a runtime that is gone went with it: its signal would reach that runtime's freed
    // executor. One whose workers only stopped still takes it, so what the task holds goes.
    if (found == state_->tasks.end() || (state_->followsRuntime && state_->runtimeAlive.expired()))
        return;
    auto& entry = *found->second;
    if (entry.started)
        entry.signal.emit(boost::asio::cancellation_type::terminal);
    else
        entry.cancelledBeforeStart = true;
}

bool TaskScope::isRunning(TaskId id) const { return state_->tasks.count(id) != 0; }

std::size_t TaskScope::runningCount() const { return state_->tasks.size(); }

void TaskScope::close()
{
    state_->sequence.verify("TaskScope");
    state_->closed = true;
    std::vector<TaskId> ids;
    for (auto& [id, entry] : state_->tasks)
        ids.push_back(id);
    for (TaskId id : ids)
        cancel(id);
}

bool TaskScope::isClosed() const { return state_->closed; }

boost::asio::awaitable<void> TaskScope::join()
{
    if (state_->tasks.empty())
        co_return;
    // Named, not a temporary: g++ 12 destroys a capturing lambda temporary of a co_await twice.
    auto addJoiner = [state = state_](auto handler) {
        auto slot = boost::asio::get_associated_cancellation_slot(handler);
        boost::asio::any_io_executor executor = boost::asio::get_associated_executor(handler, state->executor);
        const auto id = state->nextJoiner++;
        state->joiners.push_back({id, std::move(executor), std::move(handler)});
        if (slot.is_connected())
            slot.assign([weak = std::weak_ptr<State>(state), id](boost::asio::cancellation_type) {
                if (const auto held = weak.lock())
                    held->releaseJoiner(id);
            });
    };
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(addJoiner,
                                                                                       boost::asio::use_awaitable);
}

} // namespace nuvlo::runtime
