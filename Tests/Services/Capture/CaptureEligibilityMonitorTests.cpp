// The monitor's read of its defaults is a task of the monitor's own: it completes while the
// monitor lives and is cancelled, writing nothing, once the monitor goes.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Runtime/Sleep.h"
#include "Services/Capture/CaptureEligibilityMonitor.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Defaults = CaptureEligibilityMonitor::Defaults;

// A read that takes 5 s of virtual time; `outcome` tells how its wait ended.
struct SlowRead {
    enum class Outcome { pending, elapsed, cancelled };
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>(Outcome::pending);

    CaptureEligibilityMonitor::DefaultsReader reader() const
    {
        return [outcome = outcome]() -> boost::asio::awaitable<Defaults> {
            auto sleeping = runtime::sleepFor(5s);
            const bool elapsed = co_await std::move(sleeping);
            *outcome = elapsed ? Outcome::elapsed : Outcome::cancelled;
            co_return Defaults{30, -2};
        };
    }
};

using CaptureEligibilityMonitorTests = PlatformTest;

TEST_F(CaptureEligibilityMonitorTests, TheDefaultsArriveWhileTheMonitorLives)
{
    SlowRead read;
    CaptureEligibilityMonitor monitor(read.reader());
    monitor.ensureDefaultsLoaded();
    // Until the read answers, the limits of a new monitor hold.
    EXPECT_EQ(monitor.defaults().idleThresholdSeconds, 120);
    EXPECT_EQ(monitor.defaults().postWakeGraceSeconds, 5);
    env.fastForwardBy(4s);
    EXPECT_EQ(monitor.defaults().idleThresholdSeconds, 120);
    env.fastForwardBy(1s);
    EXPECT_EQ(*read.outcome, SlowRead::Outcome::elapsed);
    EXPECT_EQ(monitor.defaults().idleThresholdSeconds, 30);
    EXPECT_EQ(monitor.defaults().postWakeGraceSeconds, 0); // never negative
}

TEST_F(CaptureEligibilityMonitorTests, AReadStillRunningEndsWithTheMonitor)
{
    SlowRead read;
    auto monitor = std::make_unique<CaptureEligibilityMonitor>(read.reader());
    monitor->ensureDefaultsLoaded();
    env.fastForwardBy(1s);
    monitor.reset();
    env.runUntilIdle();
    EXPECT_EQ(*read.outcome, SlowRead::Outcome::cancelled);
    env.fastForwardBy(10s);
    EXPECT_EQ(*read.outcome, SlowRead::Outcome::cancelled);
}

TEST_F(CaptureEligibilityMonitorTests, TheSessionIsReadAtTheStartAndFollowedAfter)
{
    auto& session = *platform.sessionState;
    session.setScreenLocked(true);
    CaptureEligibilityMonitor monitor(SlowRead().reader());
    monitor.setDefaults({120, 5});
    EXPECT_EQ(monitor.currentIneligibilityReason(), "session_locked");
    session.setDisplayAsleep(true);
    EXPECT_EQ(monitor.currentIneligibilityReason(), "session_locked");
    session.setScreenLocked(false);
    EXPECT_EQ(monitor.currentIneligibilityReason(), "display_asleep");
    session.setDisplayAsleep(false);
    env.fastForwardBy(4s);
    EXPECT_EQ(monitor.currentIneligibilityReason(), "post_wake_grace");
    env.fastForwardBy(1s);
    EXPECT_EQ(monitor.currentIneligibilityReason(), std::nullopt);
    session.setIdleTime(120s);
    EXPECT_EQ(monitor.currentIneligibilityReason(), "idle");
    session.setScreenSaverRunning(true);
    session.setScreenSaverRunning(false);
    EXPECT_EQ(monitor.currentIneligibilityReason(), "post_wake_grace");
    EXPECT_EQ(monitor.session().lastWakeOrUnlock, env.clock().now());
}

} // namespace
} // namespace nuvlo::testing
