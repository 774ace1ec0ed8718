// Installs a runtime on a virtual clock and runs the main executor under the test's control.
//
// Virtual time meets real I/O here: before time moves to the next deadline, the main executor
// runs until idle and every other thread of the process (the network thread, the pool, the
// stand-in backend's thread) and every child process is asleep, so a stand-in answer delayed
// 5 s beats a 10 s time-out under any fast-forward. Settling has a real-time bound; a process
// that does not settle within it fails the test instead of hanging it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/VirtualClock.h"
#include "Support/ProcessQuiescence.h"

namespace nuvlo::testing {

class RuntimeTestEnvironment {
public:
    RuntimeTestEnvironment();
    ~RuntimeTestEnvironment();

    runtime::Runtime& runtime() { return *runtime_; }
    runtime::VirtualClock& clock() { return *clock_; }

    // Runs every ready handler of the main executor until none is left.
    void runUntilIdle();
    // Runs the main executor until the whole process is settled (see above). Virtual time does
    // not move.
    void settle();
    // Settles, then resets the installed platform environment: work still in flight (the pool's,
    // the network's) ends while the ports it reaches for are there, as at the process's end,
    // where the workers stop before the environment goes.
    void resetPlatformEnvironment();
    // Moves virtual time forward one deadline at a time, settling before each and at the end.
    void fastForwardBy(runtime::Duration duration);
    // Fires every wait already due at this instant (time moved on without firing them), running
    // the main executor between them, and settles once at the end: what fell due while a machine
    // slept runs at once when it wakes, and a ticker that catches up second by second after an
    // hour asleep would otherwise settle the whole process thousands of times in real time.
    void fireOverdueWaits();
    // Settles, then moves virtual time to the earliest pending deadline when it lies within
    // `horizon`, however far that is, fires it and settles again. False, time unmoved, when no
    // deadline lies that near (a wait without a time-out has a deadline at the end of time).
    bool fastForwardToNextDeadline(runtime::Duration horizon);
    // Runs `blockingCall` (a bounded blocking wait on the main thread: a synchronous read, the
    // shutdown wait) while a clock hand on another thread moves virtual time forward by up to
    // `span`, one settled deadline at a time, until the call returns.
    void whileBlocked(runtime::Duration span, const std::function<void()>& blockingCall);
    // Runs `work` on the main thread, where anything may block it on a bounded wait whose end
    // never comes by itself (a synchronous read the backend holds): a clock hand then lets the
    // bound pass. It moves time only while the same wait still blocks with every other thread
    // asleep, one deadline at a time, so the run stays the same from run to run.
    void withBoundedWaitsEnding(const std::function<void()>& work);
    // Runs the main executor, also for work that other threads post to it, until `done` holds
    // or `realBound` of real time passed. Virtual time does not move. Only for what happens in
    // real time outside the process (a child that runs on its own, a browser).
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds realBound = std::chrono::seconds(10));
    // How often the process has been settled so far: each settle costs real time (it reads every
    // thread's state), so a driver that must end within a real-time bound counts them.
    std::size_t settles() const { return settles_; }

private:
    // Settles, running the main executor when `runsMain`; false (after a test failure) when the
    // process did not settle within the bound.
    bool settleProcess(bool runsMain);

    std::shared_ptr<runtime::VirtualClock> clock_;
    std::unique_ptr<runtime::Runtime> runtime_;
    std::atomic<bool> unsettled_{false};
    std::atomic<std::size_t> settles_{0};
    // Kept between settles for its open /proc files. One thread settles at a time: the main
    // thread, or the clock hand while the main thread blocks.
    ProcessQuiescence quiescence_;
};

// A fixture for tests that only need the runtime.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTestEnvironment env;
};

} // namespace nuvlo::testing
