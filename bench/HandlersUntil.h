// Runs the main executor handler by handler, asleep while it has none, until `done` holds or
// `realBound` of real time passed. RuntimeTestEnvironment::runUntil looks at `done` every
// millisecond, and under callgrind those looks grow with the run's real time; this looks only after
// a handler ran, so an instruction count holds the work alone. Hence only for a `done` that the main
// executor's own handlers make true: a task on it ends, or another thread posts it a wake.
#pragma once

#include <chrono>

#include <boost/asio/executor_work_guard.hpp>

#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::bench {

template <typename Done>
bool runHandlersUntil(nuvlo::testing::RuntimeTestEnvironment& env, const Done& done,
                      std::chrono::milliseconds realBound = std::chrono::seconds(10))
{
    auto& context = env.runtime().mainContext();
    const auto giveUp = std::chrono::steady_clock::now() + realBound;
    const auto work = boost::asio::make_work_guard(context);
    context.restart();
    while (!done())
        if (context.run_one_until(giveUp) == 0)
            return done();
    return true;
}

} // namespace nuvlo::bench
