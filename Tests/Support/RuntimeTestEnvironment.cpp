#include "Support/RuntimeTestEnvironment.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace nuvlo::testing {

RuntimeTestEnvironment::RuntimeTestEnvironment()
    : clock_(std::make_shared<runtime::VirtualClock>())
    , runtime_(std::make_unique<runtime::Runtime>(clock_))
{
    runtime_->install();
}

RuntimeTestEnvironment::~RuntimeTestEnvironment()
{
    runtime_->shutdownWorkers();
    runUntilIdle();
    // Coroutines still waiting on the clock are destroyed while the executors they post to exist.
    clock_->discardPendingWaits();
    runUntilIdle();
    runtime_.reset();
}

void RuntimeTestEnvironment::runUntilIdle()
{
    auto& context = runtime_->mainContext();
    do {
        context.restart();
    } while (context.poll() > 0);
}

void RuntimeTestEnvironment::fastForwardBy(runtime::Duration duration)
{
    const auto target = clock_->now() + duration;
    runUntilIdle();
    while (clock_->fireNextDueBy(target))
        runUntilIdle();
}

bool RuntimeTestEnvironment::runUntil(const std::function<bool()>& done, std::chrono::milliseconds realBound)
{
    auto& context = runtime_->mainContext();
    const auto giveUp = std::chrono::steady_clock::now() + realBound;
    auto work = boost::asio::make_work_guard(context);
    while (true) {
        runUntilIdle();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        context.restart();
        context.run_for(std::chrono::milliseconds(1));
    }
}

} // namespace nuvlo::testing
