#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "Platform/Runtime/VirtualClock.h"

namespace nuvlo::runtime {
namespace {

using namespace std::chrono_literals;

class VirtualClockTests : public ::testing::Test {
protected:
    WaitHandler recording(std::string name)
    {
        return WaitHandler([this, name = std::move(name)](boost::system::error_code ec) {
            completed.push_back(ec ? name + " aborted" : name);
        });
    }

    // What completed since the last look.
    std::vector<std::string> run()
    {
        context.restart();
        context.run();
        return std::exchange(completed, {});
    }

    boost::asio::io_context context;
    VirtualClock clock;
    const TimePoint start = clock.now();
    std::vector<std::string> completed;
};

// A wait that only guards work counts, and is a deadline to move to, only while that work is in
// flight; while it is idle, time passing it still fires it, on the way to the next wait that counts.
TEST_F(VirtualClockTests, AGuardingWaitMattersOnlyWhileItsWorkIsInFlight)
{
    for (const bool inFlight : {true, false}) {
        const auto now = clock.now();
        auto guarding = std::make_shared<std::atomic<bool>>(inFlight);
        clock.asyncGuardUntil(now + 10s, context.get_executor(), recording("guard"), guarding);
        clock.asyncWaitUntil(now + 30s, context.get_executor(), recording("plain"));
        const auto label = inFlight ? "in flight" : "idle";

        EXPECT_EQ(clock.pendingWaits(), inFlight ? 2u : 1u) << label;
        const auto next = clock.nextDeadline();
        ASSERT_EQ(next, now + (inFlight ? 10s : 30s)) << label;
        ASSERT_TRUE(clock.fireNextDueBy(*next)) << label;
        EXPECT_EQ(clock.now(), *next) << label;
        const std::vector<std::string> fired =
            inFlight ? std::vector<std::string>{"guard"} : std::vector<std::string>{"guard", "plain"};
        EXPECT_EQ(run(), fired) << label;
        if (inFlight) {
            ASSERT_TRUE(clock.fireNextDueBy(now + 30s));
            EXPECT_EQ(run(), std::vector<std::string>{"plain"});
        }
        EXPECT_EQ(clock.now(), now + 30s) << label;
        EXPECT_EQ(clock.pendingWaits(), 0u) << label;
    }
}

// Alone, an idle guarding wait is no deadline; moving time past it fires it all the same, and it
// counts again once its work is back in flight.
TEST_F(VirtualClockTests, AnIdleGuardingWaitAloneIsNoDeadlineYetFiresAsTimePassesIt)
{
    auto guarding = std::make_shared<std::atomic<bool>>(false);
    clock.asyncGuardUntil(start + 10s, context.get_executor(), recording("first"), guarding);
    EXPECT_EQ(clock.pendingWaits(), 0u);
    EXPECT_EQ(clock.nextDeadline(), std::nullopt);
    EXPECT_FALSE(clock.fireNextDueBy(start + 20s));
    EXPECT_EQ(clock.now(), start + 20s);
    EXPECT_EQ(run(), std::vector<std::string>{"first"});

    clock.asyncGuardUntil(start + 40s, context.get_executor(), recording("second"), guarding);
    guarding->store(true);
    EXPECT_EQ(clock.pendingWaits(), 1u);
    EXPECT_EQ(clock.nextDeadline(), start + 40s);
    EXPECT_TRUE(clock.fireNextDueBy(start + 60s));
    EXPECT_EQ(clock.now(), start + 40s);
    EXPECT_EQ(run(), std::vector<std::string>{"second"});
}

// Time moved on by any span stays ahead of where it was, and a wait then still falls due.
TEST_F(VirtualClockTests, TimeMovedByAnySpanStaysAhead)
{
    clock.advanceTimeOnly(Duration::max());
    EXPECT_EQ(clock.now(), TimePoint::max());
    clock.asyncWaitUntil(clock.now(), context.get_executor(), recording("due"));
    EXPECT_TRUE(clock.fireNextDueBy(TimePoint::max()));
    EXPECT_EQ(run(), std::vector<std::string>{"due"});
}

// A wall clock set forward or back moves wall time only: steady time and its waits stay put.
TEST_F(VirtualClockTests, AWallClockSetForwardOrBackLeavesSteadyTimeAndWaits)
{
    const auto steady = clock.now();
    const auto wall = clock.wallNow();
    clock.asyncWaitUntil(steady + 1s, context.get_executor(), recording("steady"));
    for (const auto by : {Duration(std::chrono::hours(26)), -Duration(std::chrono::hours(50))}) {
        const auto before = clock.wallNow();
        clock.setWallClockBy(by);
        EXPECT_EQ(clock.wallNow() - before, by);
        EXPECT_EQ(clock.now(), steady);
        EXPECT_FALSE(clock.fireNextDueBy(steady));
    }
    EXPECT_EQ(clock.wallNow(), wall - std::chrono::hours(24));
    EXPECT_TRUE(clock.fireNextDueBy(steady + 1s));
    EXPECT_EQ(run(), std::vector<std::string>{"steady"});
}

} // namespace
} // namespace nuvlo::runtime
