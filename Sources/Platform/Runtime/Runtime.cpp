#include "Platform/Runtime/Runtime.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include "Platform/Runtime/EndingList.h"

namespace nuvlo::runtime {

namespace {
std::atomic<Runtime*> installed{nullptr};
}

// An io_context whose queued handlers can be destroyed before the context itself goes.
struct Context : boost::asio::io_context {
    using boost::asio::io_context::io_context;
    using boost::asio::io_context::shutdown;
};

struct Runtime::Impl {
    std::shared_ptr<Clock> clock;
    // The pool and the network outlive the main context: a handler still queued there as the
    // runtime goes (a task holding a socket) may post to them as it is destroyed.
    boost::asio::thread_pool pool;
    Context network{1};
    Context main{1};
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> networkWork;
    std::thread networkThread;
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex reporterMutex;
    FailureReporter reporter;
    EndingList ending;
    // The kept work not yet run; shared with its tokens, which may outlive the runtime.
    struct KeptWork {
        std::mutex mutex;
        std::condition_variable finished;
        std::size_t count = 0;
        std::chrono::milliseconds bound = defaultKeptWorkBound;
    };
    std::shared_ptr<KeptWork> kept = std::make_shared<KeptWork>();
    std::shared_ptr<const void> alive = std::make_shared<const int>(0);

    Impl(std::shared_ptr<Clock> c, unsigned threads)
        : clock(std::move(c))
        , pool(threads)
        , networkWork(boost::asio::make_work_guard(network))
        , networkThread([this] { network.run(); })
    {
    }

    // A handler left on the network context can hold a task awaiting it on the main one, handed
    // back there as the handler is destroyed: the network's queue goes while the main context
    // still takes posts, and what lands there goes with it. A shut-down context still takes a
    // post, so the main context's own handlers may still post to the network as it goes.
    ~Impl()
    {
        network.shutdown();
        main.shutdown();
    }
};

Runtime::Runtime(std::shared_ptr<Clock> clock, unsigned backgroundThreads)
    : impl_(std::make_unique<Impl>(std::move(clock), backgroundThreads))
{
}

Runtime::~Runtime()
{
    shutdownWorkers();
    impl_->alive.reset();
    if (installed.load() == this)
        uninstall();
}

Runtime& Runtime::current()
{
    Runtime* runtime = installed.load();
    if (!runtime)
        throw std::logic_error("no runtime installed");
    return *runtime;
}

bool Runtime::isInstalled() { return installed.load() != nullptr; }

void Runtime::install() { previous_ = installed.exchange(this); }

void Runtime::uninstall()
{
    Runtime* expected = this;
    installed.compare_exchange_strong(expected, previous_);
    previous_ = nullptr;
}

boost::asio::io_context& Runtime::mainContext() { return impl_->main; }

boost::asio::any_io_executor Runtime::mainExecutor() { return impl_->main.get_executor(); }

boost::asio::any_io_executor Runtime::backgroundExecutor() { return impl_->pool.get_executor(); }

boost::asio::io_context& Runtime::networkContext() { return impl_->network; }

boost::asio::any_io_executor Runtime::networkExecutor() { return impl_->network.get_executor(); }

Clock& Runtime::clock() { return *impl_->clock; }

std::shared_ptr<Clock> Runtime::sharedClock() { return impl_->clock; }

bool Runtime::isMainThread() const { return std::this_thread::get_id() == impl_->mainThread; }

void Runtime::setFailureReporter(FailureReporter reporter)
{
    std::lock_guard lock(impl_->reporterMutex);
    impl_->reporter = std::move(reporter);
}

void Runtime::reportFailure(std::string_view task, std::string_view what)
{
    FailureReporter reporter;
    {
        std::lock_guard lock(impl_->reporterMutex);
        reporter = impl_->reporter;
    }
    if (reporter) {
        reporter(task, what);
        return;
    }
    std::fprintf(stderr, "[ERROR] task %.*s failed: %.*s\n", int(task.size()), task.data(), int(what.size()),
                 what.data());
}

std::optional<Subscription> Runtime::atEnd(std::function<void()> release) { return impl_->ending.add(std::move(release)); }

std::weak_ptr<const void> Runtime::lifetime() const { return impl_->alive; }

std::shared_ptr<void> Runtime::keepUntilDone()
{
    auto kept = impl_->kept;
    std::lock_guard lock(kept->mutex);
    kept->count += 1;
    return std::shared_ptr<void>(static_cast<void*>(nullptr), [kept](void*) {
        std::lock_guard lock(kept->mutex);
        if (--kept->count == 0)
            kept->finished.notify_all();
    });
}

void Runtime::setKeptWorkBound(std::chrono::milliseconds bound)
{
    std::lock_guard lock(impl_->kept->mutex);
    impl_->kept->bound = bound;
}

void Runtime::shutdownWorkers()
{
    if (impl_->networkThread.joinable()) {
        impl_->networkWork.reset();
        impl_->network.stop();
        impl_->networkThread.join();
        // The network thread is gone: this thread stands in for it while what was in flight ends.
        impl_->ending.end();
        impl_->network.restart();
        impl_->network.poll();
    }
    {
        // Once: the pool is stopped then, and what it dropped goes only with it.
        std::unique_lock lock(impl_->kept->mutex);
        impl_->kept->finished.wait_for(lock, std::exchange(impl_->kept->bound, {}),
                                       [this] { return impl_->kept->count == 0; });
    }
    impl_->pool.stop();
    impl_->pool.join();
}

} // namespace nuvlo::runtime
