// The machine clock's waits: a deadline already passed completes them, their cancellation slot
// aborts them, and a slot emitted after their context shut down touches nothing. A wall time given
// as a count since 1970 is taken only where the clock's count holds it.
#include <chrono>
#include <limits>
#include <optional>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/WallTimeSinceEpoch.h"

namespace nuvlo::runtime {
namespace {

using namespace std::chrono_literals;

struct SystemClockWaitCase {
    const char* name;
    Duration fromNow;
    bool cancels;
    boost::system::error_code expected;
};

class SystemClockWaits : public ::testing::TestWithParam<SystemClockWaitCase> {};

TEST_P(SystemClockWaits, CompleteOnceWithTheDeadlineOrTheCancellation)
{
    SystemClock clock;
    boost::asio::io_context context;
    boost::asio::cancellation_signal signal;
    int completions = 0;
    std::optional<boost::system::error_code> result;
    clock.asyncWaitUntil(clock.now() + GetParam().fromNow, context.get_executor(),
                         WaitHandler(boost::asio::bind_cancellation_slot(signal.slot(), [&](boost::system::error_code ec) {
                             ++completions;
                             result = ec;
                         })));
    if (GetParam().cancels)
        signal.emit(boost::asio::cancellation_type::all);
    context.run();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(result, GetParam().expected);
    // Emitting again once the wait is over does nothing.
    signal.emit(boost::asio::cancellation_type::all);
    context.restart();
    EXPECT_EQ(context.run(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemClockWaits,
                         ::testing::Values(SystemClockWaitCase{"PassedDeadline", -1s, false, {}},
                                           SystemClockWaitCase{"CancelledLongWait", 1h, true,
                                                               boost::asio::error::operation_aborted}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shutdown of a context with a pending wait destroys its timer; the slot stays with its
// owner (a time-out guard ending later), whose emit must not reach the freed timer.
TEST(SystemClockTests, ASlotEmittedAfterItsContextShutDownTouchesNothing)
{
    SystemClock clock;
    boost::asio::cancellation_signal signal;
    bool completed = false;
    {
        boost::asio::io_context context;
        clock.asyncWaitUntil(clock.now() + 1h, context.get_executor(),
                             WaitHandler(boost::asio::bind_cancellation_slot(
                                 signal.slot(), [&](boost::system::error_code) { completed = true; })));
    }
    signal.emit(boost::asio::cancellation_type::all);
    EXPECT_FALSE(completed);
}

// A backend's seconds or a calendar's milliseconds beyond what the clock counts are no wall time.
TEST(SystemClockTests, AWallTimeSinceEpochIsTakenOnlyWhereTheClockCountsIt)
{
    const WallTime epoch{};
    EXPECT_EQ(wallTimeSinceEpoch(std::chrono::duration<double>(0)), epoch);
    EXPECT_EQ(wallTimeSinceEpoch(std::chrono::duration<double>(1.5)), epoch + 1500ms);
    EXPECT_EQ(wallTimeSinceEpoch(std::chrono::duration<double>(-0.0)), epoch);
    EXPECT_EQ(wallTimeSinceEpoch(std::chrono::duration<double, std::milli>(1'700'000'000'000)),
              epoch + std::chrono::milliseconds(1'700'000'000'000));
    EXPECT_TRUE(wallTimeSinceEpoch(std::chrono::duration<double>(9.2e9)));
    for (const double seconds : {9.3e9, -9.3e9, 1e11, 1e111, -1e111, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(wallTimeSinceEpoch(std::chrono::duration<double>(seconds)), std::nullopt) << seconds;
}

} // namespace
} // namespace nuvlo::runtime
