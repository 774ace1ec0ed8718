// The process's executors and clock: the main thread's io_context, the background pool and
// the network I/O thread. main() and the test driver each install one.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include <boost/asio/any_io_executor.hpp>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"

namespace boost::asio {
class io_context;
class thread_pool;
} // namespace boost::asio

namespace nuvlo::runtime {

class Runtime {
public:
    using FailureReporter = std::function<void(std::string_view task, std::string_view what)>;

    explicit Runtime(std::shared_ptr<Clock> clock, unsigned backgroundThreads = 2);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static bool isInstalled();
    // Makes this runtime the process's current one; the previous one is restored on uninstall.
    void install();
    void uninstall();

    boost::asio::io_context& mainContext();
    boost::asio::any_io_executor mainExecutor();
    boost::asio::any_io_executor backgroundExecutor();
    boost::asio::io_context& networkContext();
    boost::asio::any_io_executor networkExecutor();
    Clock& clock();
    std::shared_ptr<Clock> sharedClock();

    // The main thread is the one that created the runtime.
    bool isMainThread() const;

    // Where escaped task exceptions go; the logging layer replaces the default (standard error).
    void setFailureReporter(FailureReporter reporter);
    void reportFailure(std::string_view task, std::string_view what);

    // What holds I/O of this runtime beyond one handler (a kept connection, an exchange in flight)
    // registers its release here. As the workers stop, the releases run on the stopping thread
    // and so do the network handlers they make ready, so nothing of this runtime outlives it
    // half-way. None once the workers have stopped: the caller releases at once.
    std::optional<Subscription> atEnd(std::function<void()> release);
    // Expires as the runtime goes, before its contexts drop what they still hold: what outlives it
    // (a process-wide owner) can tell that nothing of it is left to reach.
    std::weak_ptr<const void> lifetime() const;

    // Work queued on the pool that must not be dropped as the workers stop (a backup's blocks)
    // holds one of these until it has run. Any thread.
    std::shared_ptr<void> keepUntilDone();
    // How long the end waits for kept work, in real time: the pool's threads write to a disk that
    // may be slow, and a process that must end cannot wait for a stuck one.
    void setKeptWorkBound(std::chrono::milliseconds bound);
    static constexpr std::chrono::milliseconds defaultKeptWorkBound{5'000};

    // Stops the network thread, runs the releases, lets the pool run until no kept work is left
    // (for at most the bound), then stops it; the main context stays for the caller to drain
    // (what the releases ended resumes there).
    void shutdownWorkers();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Runtime* previous_ = nullptr;
};

} // namespace nuvlo::runtime
