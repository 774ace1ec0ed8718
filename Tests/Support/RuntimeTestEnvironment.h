// Installs a runtime on a virtual clock and runs the main executor under the test's control.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/VirtualClock.h"

namespace nuvlo::testing {

class RuntimeTestEnvironment {
public:
    RuntimeTestEnvironment();
    ~RuntimeTestEnvironment();

    runtime::Runtime& runtime() { return *runtime_; }
    runtime::VirtualClock& clock() { return *clock_; }

    // Runs every ready handler of the main executor until none is left.
    void runUntilIdle();
    // Moves virtual time forward, firing every wait that falls due on the way in deadline order
    // and running the main executor after each.
    void fastForwardBy(runtime::Duration duration);
    // Runs the main executor, also for work that other threads post to it, until `done` holds
    // or `realBound` of real time passed. Virtual time does not move.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds realBound = std::chrono::seconds(10));

private:
    std::shared_ptr<runtime::VirtualClock> clock_;
    std::unique_ptr<runtime::Runtime> runtime_;
};

// A fixture for tests that only need the runtime.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTestEnvironment env;
};

} // namespace nuvlo::testing
