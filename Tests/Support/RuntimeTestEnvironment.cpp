#include "Support/RuntimeTestEnvironment.h"

#include <algorithm>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "Platform/JSON/PeerValueText.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/LogRedactor.h"

namespace nuvlo::testing {

namespace {

// Runs `work` here while `hand` runs on a thread of its own, told once `work` has returned (or thrown).
void withClockHand(const std::function<void()>& work, const std::function<void(const std::atomic<bool>& returned)>& hand)
{
    std::atomic<bool> returned{false};
    std::thread clockHand([&] { hand(returned); });
    struct Join {
        std::atomic<bool>& returned;
        std::thread& hand;
        ~Join()
        {
            returned = true;
            hand.join();
        }
    } join{returned, clockHand};
    work();
}

// Every test process quotes a peer's value in a decoding failure as the client's own process does,
// from before the first test, whatever order the tests run in.
[[maybe_unused]] const bool peerValuesRedacted = (json::installPeerValueRedactor(&LogRedactor::text), true);

// Generous for a loaded machine or a sanitizer build; a process that needs longer is stuck.
constexpr auto settleBound = std::chrono::seconds(30);
// The pause between looks starts short, for work about to fall asleep, and doubles up to a
// millisecond: each look reads /proc for every thread, and looking every few microseconds took
// the processor from the very processes a test waits on.
constexpr auto firstLookPause = std::chrono::microseconds(20);
constexpr auto longestLookPause = std::chrono::microseconds(1000);

} // namespace

RuntimeTestEnvironment::RuntimeTestEnvironment()
    : clock_(std::make_shared<runtime::VirtualClock>())
    , runtime_(std::make_unique<runtime::Runtime>(clock_))
{
    runtime_->install();
}

RuntimeTestEnvironment::~RuntimeTestEnvironment()
{
    // Work still in flight (a request the test did not wait for) ends before the workers go, rather
    // than being abandoned half-way with nobody left to resume or release it.
    settleProcess(true);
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

bool RuntimeTestEnvironment::settleProcess(bool runsMain)
{
    if (unsettled_)
        return false;
    ++settles_;
    auto& context = runtime_->mainContext();
    const auto giveUp = std::chrono::steady_clock::now() + settleBound;
    auto pause = firstLookPause;
    while (true) {
        if (runsMain)
            runUntilIdle();
        if (quiescence_.holds()) {
            // What another thread posted just before it fell asleep is still to run here.
            if (!runsMain)
                return true;
            context.restart();
            if (context.poll() == 0)
                return true;
            continue;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            unsettled_ = true;
            ADD_FAILURE() << "the process did not settle within " << settleBound.count()
                          << " s of real time; still running: " << quiescence_.lastBusy();
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, longestLookPause);
    }
}

void RuntimeTestEnvironment::settle() { settleProcess(true); }

void RuntimeTestEnvironment::resetPlatformEnvironment()
{
    settleProcess(true);
    platform::resetEnvironment();
}

void RuntimeTestEnvironment::fastForwardBy(runtime::Duration duration)
{
    const auto target = clock_->now() + duration;
    if (!settleProcess(true))
        return;
    while (clock_->fireNextDueBy(target))
        if (!settleProcess(true))
            return;
}

void RuntimeTestEnvironment::fireOverdueWaits()
{
    const auto now = clock_->now();
    if (!settleProcess(true))
        return;
    while (clock_->fireNextDueBy(now))
        runUntilIdle();
    settleProcess(true);
}

bool RuntimeTestEnvironment::fastForwardToNextDeadline(runtime::Duration horizon)
{
    if (!settleProcess(true))
        return false;
    const auto next = clock_->nextDeadline();
    if (!next || *next - clock_->now() > horizon)
        return false;
    clock_->fireNextDueBy(*next);
    return settleProcess(true);
}

void RuntimeTestEnvironment::whileBlocked(runtime::Duration span, const std::function<void()>& blockingCall)
{
    const auto target = clock_->now() + span;
    withClockHand(blockingCall, [&](const std::atomic<bool>& returned) {
        while (!returned && settleProcess(false) && !returned && clock_->fireNextDueBy(target)) {
        }
        if (returned || unsettled_)
            return;
        // Still blocked at the end of the span: say so, and go on to later deadlines rather
        // than leave the test hanging.
        ADD_FAILURE() << "the blocking call did not return within its span of virtual time";
        while (!returned && settleProcess(false) && !returned && clock_->pendingWaits() > 0)
            clock_->fireNextDueBy(clock_->now() + std::chrono::hours(24));
    });
}

void RuntimeTestEnvironment::withBoundedWaitsEnding(const std::function<void()>& work)
{
    withClockHand(work, [&](const std::atomic<bool>& returned) {
        // Its own looks: the main thread may settle through quiescence_ meanwhile.
        ProcessQuiescence quiescence;
        while (!returned) {
            const auto waiting = clock_->stillBlockedWait();
            if (waiting && quiescence.holds() && clock_->stillBlockedWait() == waiting)
                clock_->fireNextDueBy(clock_->now() + std::chrono::hours(24));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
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
