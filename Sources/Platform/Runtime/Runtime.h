// The process's executors and clock: the main thread's io_context, the background pool and
// the network I/O thread. main() and the test driver each install one.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include <boost/asio/any_io_executor.hpp>

#include "Platform/Runtime/Clock.h"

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

    // Runs `callback` on the thread that stops the network thread, once it has stopped and while
    // its context still exists: what keeps I/O objects of this context beyond the runtime (a
    // session's kept-alive connections) lets them go there. From any thread.
    void atNetworkShutdown(std::function<void()> callback);

    // Stops the network thread and the pool; the main context stays for the caller to drain.
    void shutdownWorkers();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Runtime* previous_ = nullptr;
};

} // namespace nuvlo::runtime
